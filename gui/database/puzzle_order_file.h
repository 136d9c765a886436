// The training queue beside a tactics database: 32-bit little-endian game
// numbers, the next puzzle being the last one. A new queue runs through the
// first third of the file first, then the middle third, then the last, each
// third shuffled within itself and a few games swapped across.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/file_ops.h"

namespace velmora::database {

// Values like those of std::rand: not negative.
using RandomSource = std::function<int()>;

// The whole new queue for `count` games; the last entry is played first.
std::vector<std::int32_t> BuildPuzzleQueue(std::int32_t count, const RandomSource& random);

class PuzzleOrderFile {
  public:
    // `path` is the queue file; a new queue is written to `tempPath` first.
    // Empty paths keep no queue: every call then draws from a fresh one.
    PuzzleOrderFile(FileOps& ops, std::string path, std::string tempPath)
        : ops_(ops), path_(std::move(path)), tempPath_(std::move(tempPath)) {}

    // The next game number for a database of `count` games, taken from the
    // queue. A missing or empty queue, one whose size is not a multiple of 4
    // or one holding a number outside 1 ... count is replaced by a new one.
    // 0 when count is 0.
    std::int32_t Next(std::int32_t count, const RandomSource& random);

  private:
    std::int32_t TakeFromFile(std::int32_t count);

    FileOps& ops_;
    std::string path_;
    std::string tempPath_;
};

}  // namespace velmora::database
