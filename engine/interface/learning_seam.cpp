#include "interface/learning_seam.h"

#include <cstdio>
#include <memory>
#include <vector>

LearnRecord pendingLearnRecord;

void NoteLearningLine(int depth, int score, Move bestMove, int kind) {
    pendingLearnRecord.move = bestMove;
    pendingLearnRecord.score = static_cast<int16_t>(score);
    pendingLearnRecord.depth = static_cast<int8_t>(depth);
    pendingLearnRecord.flags = kind == 1 ? 64 : kind == 2 ? 128 : 0;
    pendingLearnRecord.lock = 0;
    pendingLearnRecord.secondMove = 0;
}

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr long kRecordBytes = sizeof(LearnRecord);
constexpr long kShortenAbove = 2048;
constexpr long kKeepRecords = 1843;
}  // namespace

void ShortenLearningFile(const std::string& path) {
    std::vector<unsigned char> kept;
    {
        File in(std::fopen(path.c_str(), "rb"));
        if (!in) return;
        if (std::fseek(in.get(), 0, SEEK_END) != 0) return;
        long records = std::ftell(in.get()) / kRecordBytes;
        if (records <= kShortenAbove) return;
        if (std::fseek(in.get(), (records - kKeepRecords) * kRecordBytes, SEEK_SET) != 0) return;
        kept.resize(kKeepRecords * kRecordBytes);
        if (std::fread(kept.data(), 1, kept.size(), in.get()) != kept.size()) return;
    }
    File out(std::fopen(path.c_str(), "wb"));
    if (out) std::fwrite(kept.data(), 1, kept.size(), out.get());
}

void DeleteLearningFile(const std::string& path) {
    std::remove(path.c_str());
}
