/*
 * Wraps the POSIX calls behind FileOps and builds safe reading and writing on top. BufferedWriter
 * collects bytes and owns its descriptor through FileHandle, which closes it on every path.
 * WriteFileAtomically drives the writer to Finish() and renames the result over the target, so the
 * target is replaced only after its new contents have been written, synced and closed without
 * error.
 */
#include "database/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace velmora::database {

int FileOps::OpenRead(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int FileOps::Create(const std::string& path, unsigned mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}

int FileOps::OpenAppend(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

int FileOps::OpenReadWrite(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

long long FileOps::ReadAt(int fd, char* data, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, data, size, static_cast<off_t>(offset));
        // A signal may interrupt the call before anything is read; the same read is simply
        // repeated.
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

// write() may accept only part of the data, so the loop advances by what was taken until nothing
// is left. On failure a part may already be in the file.
bool FileOps::Write(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress and no error would otherwise repeat forever.
        if (put == 0) return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool FileOps::Sync(int fd) {
    return ::fsync(fd) == 0;
}

bool FileOps::Truncate(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool FileOps::Close(int fd) {
    return ::close(fd) == 0;
}

bool FileOps::Rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileOps::Remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

// A rename changes the folder's entries, so the folder itself is synced. "a.pgn" gives ".",
// "/a.pgn" gives "/" and "/db/a.pgn" gives "/db".
bool FileOps::SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    // Close comes first in the expression so that it runs even when the sync failed.
    return ::close(fd) == 0 && synced;
}

namespace {
FileInfo InfoFrom(const struct stat& st) {
    FileInfo info;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL +
                      static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    info.mode = st.st_mode & 07777;
    return info;
}
}  // namespace

std::optional<FileInfo> FileOps::Stat(const std::string& path) {
    struct stat st {};
    // Folders, devices and other non-regular files count as absent here; StatOpen makes no such
    // test.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return InfoFrom(st);
}

std::optional<FileInfo> FileOps::StatOpen(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return InfoFrom(st);
}

std::string FileOps::ResolveLinks(const std::string& path) {
    // With a null buffer realpath allocates the result, which must be released with free.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string result = resolved;
    std::free(resolved);
    return result;
}

FileOps& SystemFileOps() {
    static FileOps ops;
    return ops;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ops_->Close(fd_);
}

bool FileHandle::Close() {
    if (fd_ < 0) return false;
    const int fd = fd_;
    // Cleared before closing, so the destructor cannot close the number again after it may have
    // been reused for another file.
    fd_ = -1;
    return ops_->Close(fd);
}

BufferedWriter::BufferedWriter(FileOps& ops, int fd, std::size_t bufferSize)
    : ops_(ops), handle_(ops, fd), buffer_(bufferSize) {
    // A failed open can be passed straight in: the writer then refuses everything from the start.
    ok_ = fd >= 0;
}

bool BufferedWriter::Write(std::string_view bytes) {
    if (!ok_) return false;
    // Counts bytes accepted for writing, including those still in the buffer or lost to a failing
    // write.
    written_ += bytes.size();
    if (bytes.size() >= buffer_.size()) {
        // A block at least as big as the buffer skips it, but the earlier bytes must go out first
        // to keep the order.
        if (!Flush()) return false;
        ok_ = ops_.Write(handle_.Fd(), bytes.data(), bytes.size());
        return ok_;
    }
    // With a buffer of 10 and 8 used, 3 more bytes force a flush, while 2 still fit exactly.
    if (used_ + bytes.size() > buffer_.size() && !Flush()) return false;
    std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += bytes.size();
    return true;
}

bool BufferedWriter::Flush() {
    if (!ok_) return false;
    if (used_ > 0) ok_ = ops_.Write(handle_.Fd(), buffer_.data(), used_);
    used_ = 0;
    return ok_;
}

bool BufferedWriter::Finish() {
    // A second Finish(), or one after Abandon(), reports false.
    if (!handle_.IsOpen()) return false;
    if (Flush()) ok_ = ops_.Sync(handle_.Fd());
    // The close runs even after a failed flush or sync, and its own failure counts too, since some
    // file systems report write errors only then.
    const bool closed = handle_.Close();
    ok_ = ok_ && closed;
    return ok_;
}

void BufferedWriter::Abandon() {
    ok_ = false;
    if (handle_.IsOpen()) handle_.Close();
}

std::optional<std::string> ReadWholeFile(FileOps& ops, const std::string& path) {
    FileHandle file(ops, ops.OpenRead(path));
    if (!file.IsOpen()) return std::nullopt;
    std::string bytes;
    std::vector<char> block(1 << 16);
    std::uint64_t offset = 0;
    for (;;) {
        // A read may return fewer bytes than asked, so only 0 marks the end. An empty file gives
        // an empty string, not nothing.
        const long long got = ops.ReadAt(file.Fd(), block.data(), block.size(), offset);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        bytes.append(block.data(), static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
    return bytes;
}

// `tempPath` must be on the same file system as `path`, because a rename cannot cross file
// systems.
bool WriteFileAtomically(FileOps& ops, const std::string& path, const std::string& tempPath,
                         std::string_view bytes, unsigned mode) {
    // A leftover (or a link planted under that name) goes first, so the
    // new file is made fresh rather than written through it.
    ops.Remove(tempPath);
    BufferedWriter out(ops, ops.Create(tempPath, mode));
    if (!out.Ok()) return false;
    // The result can be ignored because the writer remembers a failure and Finish() returns it.
    out.Write(bytes);
    if (!out.Finish() || !ops.Rename(tempPath, path)) {
        ops.Remove(tempPath);
        return false;
    }
    // The new contents are complete either way; a folder that cannot be synced
    // only risks losing the rename itself on power loss.
    ops.SyncFolderOf(path);
    return true;
}

}  // namespace velmora::database
