// An initialised engine whose callbacks record every call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "interface/quellar.h"
#include "support/temp_dir.h"

struct CallbackLog {
    struct Line {
        std::string text;
        int32_t score;
    };
    struct CurrMove {
        std::string move;
        int32_t number, count;
    };
    std::vector<uint64_t> nodes;
    std::vector<std::pair<int, int>> depths;
    std::vector<CurrMove> currMoves;
    std::vector<Line> lines;
    // Every call in order, by entry number (1 nodes, 2 depth, 3 current move, 4 line).
    std::vector<int> order;
    void Clear() { *this = CallbackLog(); }
};

extern CallbackLog callbackLog;
EngineCallbacks RecordingCallbacks();

class EngineTest : public ::testing::Test {
  protected:
    static constexpr int32_t kHashKB = 1024;
    void SetUp() override;
    void TearDown() override;
    // Runs one interpreter command line.
    static int Command(const std::string& line);
    velmora::test_support::TempDir scratch_{"engine-interface"};
    const std::filesystem::path dir_ = scratch_.path();
};
