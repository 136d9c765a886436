// An initialised engine whose callbacks record every call, and helpers that
// set up a position and a search root without going through "go".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "board/context.h"
#include "interface/quellar.h"

struct RecordedLine {
    std::string text;
    int32_t score;
};

// Callbacks run on the thread inside QuellarAnalyse; tests read after it returned.
struct SearchLog {
    std::mutex mutex;
    std::vector<RecordedLine> lines;
    std::vector<std::pair<int, int>> depths;
    std::vector<std::string> currMoves;
    std::vector<RecordedLine> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
    int MaxDepth() {
        std::lock_guard lock(mutex);
        int best = 0;
        for (auto& d : depths) best = std::max(best, d.first);
        return best;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        lines.clear();
        depths.clear();
        currMoves.clear();
    }
};
extern SearchLog searchLog;

class SearchTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    static int Command(const std::string& line);
    // "position fen ..." and a prepared root (evaluation set-up, margins, clock,
    // iteration settings of the given depth) for direct calls of the search.
    static PlyRecord* PrepareRootFor(const std::string& fen, int depth,
                                     const std::string& moves = "");
    // QuellarSetPosition/StartPosition + level + QuellarAnalyse on this thread.
    static void Analyse(const std::string& fen, const std::string& goWords, int multiPv = 1);
    std::filesystem::path dir_;
};

// First word of a line text.
std::string FirstMove(const std::string& text);
