// Every file operation the database makes goes through FileOps, so tests can
// make any single step fail (a write, a sync, a close, a rename) and check that
// the database survives it. The system implementation works on POSIX file
// descriptors with 64-bit offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::database {

struct FileInfo {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // modification time in nanoseconds since the epoch
    unsigned mode = 0644;         // permission bits
};

class FileOps {
  public:
    virtual ~FileOps() = default;

    // Each returns a descriptor, or -1.
    virtual int OpenRead(const std::string& path);
    // Creates or empties the file (permission bits `mode`).
    virtual int Create(const std::string& path, unsigned mode = 0644);
    // Appending; creates a missing file, as fopen "a" does.
    virtual int OpenAppend(const std::string& path);
    // Reading and writing an existing file; never creates it.
    virtual int OpenReadWrite(const std::string& path);

    // Reads up to `size` bytes at `offset`: the count read (0 at the end of
    // the file) or -1.
    virtual long long ReadAt(int fd, char* data, std::size_t size, std::uint64_t offset);
    // Writes all of `size` bytes at the descriptor's position: false on any
    // error or short write that cannot be completed.
    virtual bool Write(int fd, const char* data, std::size_t size);
    virtual bool Sync(int fd);
    virtual bool Truncate(int fd, std::uint64_t size);
    virtual bool Close(int fd);

    virtual bool Rename(const std::string& from, const std::string& to);
    virtual bool Remove(const std::string& path);
    // Makes a rename or a new file in the folder of `path` durable.
    virtual bool SyncFolderOf(const std::string& path);
    virtual std::optional<FileInfo> Stat(const std::string& path);
    virtual std::optional<FileInfo> StatOpen(int fd);
    // The file a path names with every symbolic link followed, so that a
    // rewrite replaces the file and not a link to it; the path itself when
    // it cannot be resolved.
    virtual std::string ResolveLinks(const std::string& path);
};

// The operations of the running system.
FileOps& SystemFileOps();

// A descriptor that is closed (unchecked) when it goes out of scope unless it
// was closed on purpose with Close(), whose result is checked.
class FileHandle {
  public:
    FileHandle(FileOps& ops, int fd) : ops_(&ops), fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // False when the close fails; the descriptor is gone either way.
    bool Close();

  private:
    FileOps* ops_;
    int fd_;
};

// Writes through a buffer, remembering the first failure: once a write has
// failed every later call is refused, so one check at Finish() covers all.
class BufferedWriter {
  public:
    BufferedWriter(FileOps& ops, int fd, std::size_t bufferSize = 1 << 20);
    bool Write(std::string_view bytes);
    bool Flush();
    // Flush, sync to the disk and close; false when any step failed.
    bool Finish();
    // Closes without caring (after a failure elsewhere).
    void Abandon();
    bool Ok() const { return ok_; }
    std::uint64_t Written() const { return written_; }

  private:
    FileOps& ops_;
    FileHandle handle_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
    bool ok_ = true;
};

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(FileOps& ops, const std::string& path);

// Replaces `path` by `bytes` safely: a temporary file `tempPath` is written
// completely, synced and renamed over `path`. On failure `path` is unchanged
// and the temporary file is removed.
bool WriteFileAtomically(FileOps& ops, const std::string& path, const std::string& tempPath,
                         std::string_view bytes, unsigned mode = 0644);

}  // namespace velmora::database
