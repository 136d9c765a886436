/*
 * Hands out puzzle numbers from the end of a queue file, so taking one means cutting off the last
 * four bytes rather than rewriting the rest. Next() tries TakeFromFile() first, where 0 stands for
 * "no usable queue". Only then does it build a new queue, store all but the last number and return
 * that one.
 */
#include "database/puzzle_order_file.h"

#include <utility>

namespace velmora::database {

namespace {

std::int32_t WordAt(const char* bytes) {
    std::uint32_t word = 0;
    // Starts at the highest byte, since the lowest comes first in the file: 2C 01 00 00 gives 300.
    // The cast keeps a byte of 0x80 or more from being sign-extended over the bits already read.
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(word);
}

void PutWord(std::string& out, std::int32_t value) {
    const auto word = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
}

void ShuffleRange(std::vector<std::int32_t>& a, std::size_t begin, std::size_t length,
                  std::int64_t swaps, const RandomSource& random) {
    // With one or two games the first third is empty, and the remainder below would divide by
    // zero.
    if (length == 0) return;
    for (std::int64_t s = 0; s < swaps; ++s) {
        const auto r1 = static_cast<std::size_t>(random());
        const auto r2 = static_cast<std::size_t>(random());
        std::swap(a[begin + r1 % length], a[begin + r2 % length]);
    }
}

}  // namespace

std::vector<std::int32_t> BuildPuzzleQueue(std::int32_t count, const RandomSource& random) {
    std::vector<std::int32_t> a;
    if (count <= 0) return a;
    const auto n = static_cast<std::size_t>(count);
    a.resize(n);
    // Numbers run downwards because the queue is used from its end: for 9 games the thirds are 9 8
    // 7, 6 5 4 and 3 2 1, and the last of them is played first.
    for (std::size_t i = 0; i < n; ++i) a[i] = count - static_cast<std::int32_t>(i);
    const std::size_t cut1 = n / 3, cut2 = 2 * n / 3;
    const std::int64_t swaps = static_cast<std::int64_t>(count) * 8;
    ShuffleRange(a, 0, cut1, swaps, random);
    ShuffleRange(a, cut1, cut2 - cut1, swaps, random);
    ShuffleRange(a, cut2, n - cut2, swaps, random);
    // Swaps across the thirds: one for 9 games, none below 6.
    ShuffleRange(a, 0, n, count / 6, random);
    return a;
}

std::int32_t PuzzleOrderFile::TakeFromFile(std::int32_t count) {
    if (path_.empty()) return 0;
    FileHandle file(ops_, ops_.OpenReadWrite(path_));
    if (!file.IsOpen()) return 0;
    const auto info = ops_.StatOpen(file.Fd());
    if (!info || info->size < 4 || info->size % 4 != 0) return 0;
    // The whole queue is checked, not only its last number: a queue left from
    // a longer version of the database must not hand out missing games.
    const std::uint64_t size = info->size;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::uint64_t got = 0;
    // A read may bring fewer bytes than asked for, so reading goes on until the size is reached;
    // an error or an early end gives the queue up.
    while (got < size) {
        const long long n = ops_.ReadAt(file.Fd(), bytes.data() + got, size - got, got);
        if (n <= 0) return 0;
        got += static_cast<std::uint64_t>(n);
    }
    for (std::uint64_t at = 0; at < size; at += 4) {
        const std::int32_t number = WordAt(bytes.data() + at);
        if (number < 1 || number > count) return 0;
    }
    // Already checked to be at least 1, so it can't be mistaken for the 0 that means failure.
    const std::int32_t next = WordAt(bytes.data() + size - 4);
    // Without the cut the same puzzle would come again; a queue that cannot
    // be shortened is rebuilt instead.
    if (!ops_.Truncate(file.Fd(), size - 4) || !file.Close()) return 0;
    return next;
}

std::int32_t PuzzleOrderFile::Next(std::int32_t count, const RandomSource& random) {
    if (count <= 0) return 0;
    if (const std::int32_t next = TakeFromFile(count); next != 0) return next;
    const std::vector<std::int32_t> queue = BuildPuzzleQueue(count, random);
    if (!path_.empty()) {
        std::string bytes;
        bytes.reserve(4 * queue.size());
        // The last number is returned by this call and must not be stored as well. For a single
        // game the file is therefore empty, which TakeFromFile() refuses, and the next call builds
        // a new queue.
        for (std::size_t i = 0; i + 1 < queue.size(); ++i) PutWord(bytes, queue[i]);
        // A queue that cannot be written only means the next call draws again.
        if (!WriteFileAtomically(ops_, path_, tempPath_, bytes)) ops_.Remove(path_);
    }
    return queue.back();
}

}  // namespace velmora::database
