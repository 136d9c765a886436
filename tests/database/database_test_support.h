// Shared helpers of the database tests: a scratch folder, files as bytes,
// small PGN games with chosen line ends, and a file-operations double that
// fails at a chosen step.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "database/file_ops.h"
#include "support/temp_dir.h"

namespace velmora::database::testing {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

inline bool Exists(const std::string& file) {
    return std::filesystem::exists(file);
}

// Sets the modification time `secondsAgo` seconds before now.
inline void SetAge(const std::string& file, int secondsAgo) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// A game as other programs write it: tags, an empty line, movetext; every
// line ends in `eol`. No separator line around it.
inline std::string SampleGame(std::string_view white, std::string_view black,
                              std::string_view movetext = "1. e4 e5 2. Nf3 Nc6 1-0",
                              std::string_view eol = "\r\n", std::string_view event = "Test") {
    std::string g;
    g += "[Event \"" + std::string(event) + "\"]" + std::string(eol);
    g += "[Site \"Here\"]" + std::string(eol);
    g += "[Date \"2001.02.03\"]" + std::string(eol);
    g += "[White \"" + std::string(white) + "\"]" + std::string(eol);
    g += "[Black \"" + std::string(black) + "\"]" + std::string(eol);
    g += "[Result \"1-0\"]" + std::string(eol);
    g += std::string(eol);
    g += std::string(movetext) + std::string(eol);
    return g;
}

// The system's operations without waiting for the disk: for tests that
// rewrite files by the hundred, where syncing only costs time.
class UnsyncedFileOps : public FileOps {
  public:
    bool Sync(int) override { return true; }
    bool SyncFolderOf(const std::string&) override { return true; }
};

// Fails the `failAt`-th changing step (create, write, sync, truncate,
// close of a written file, rename, removing a file that exists) counting
// from 0; -1 never fails.
class FailingFileOps : public FileOps {
  public:
    explicit FailingFileOps(int failAt = -1) : failAt_(failAt) {}

    int Create(const std::string& path, unsigned mode) override {
        if (Step()) return -1;
        const int fd = FileOps::Create(path, mode);
        written_.push_back(fd);
        return fd;
    }
    int OpenAppend(const std::string& path) override {
        if (Step()) return -1;
        const int fd = FileOps::OpenAppend(path);
        written_.push_back(fd);
        return fd;
    }
    bool Write(int fd, const char* data, std::size_t size) override {
        if (Step()) {
            // A disk that fills up mid-way leaves half a write behind.
            FileOps::Write(fd, data, size / 2);
            return false;
        }
        return FileOps::Write(fd, data, size);
    }
    bool Sync(int fd) override { return !Step() && FileOps::Sync(fd); }
    bool Truncate(int fd, std::uint64_t size) override {
        return !Step() && FileOps::Truncate(fd, size);
    }
    bool Close(int fd) override {
        bool wasWritten = false;
        for (auto it = written_.begin(); it != written_.end(); ++it)
            if (*it == fd) {
                written_.erase(it);
                wasWritten = true;
                break;
            }
        const bool closed = FileOps::Close(fd);
        if (wasWritten && Step()) return false;
        return closed;
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return !Step() && FileOps::Rename(from, to);
    }
    bool Remove(const std::string& path) override {
        // Removing what is not there changes nothing, so it is no step.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path)))
            return FileOps::Remove(path);
        return !Step() && FileOps::Remove(path);
    }

    int steps() const { return steps_; }
    bool failed() const { return failed_; }

  private:
    bool Step() {
        const bool fail = steps_++ == failAt_;
        failed_ = failed_ || fail;
        return fail;
    }

    int failAt_;
    int steps_ = 0;
    bool failed_ = false;
    std::vector<int> written_;
};

}  // namespace velmora::database::testing
