/*
 * Starts the engine afresh for each test in a scratch directory and shuts it down afterwards,
 * while callbacks copy what the engine reports into the shared searchLog. Tests then either go
 * through the exported calls with Analyse, or take a root from PrepareRootFor and call the search
 * directly. Both need SetUp to have run first.
 */
#include "search_fixture.h"

#include <unistd.h>

#include "board/position.h"
#include "eval/eval_setup.h"
#include "eval/evaluate.h"
#include "eval/prepare_root.h"
#include "interface/interpreter.h"
#include "interface/speed_calibration.h"
#include "search/alphabeta.h"
#include "search/driver.h"
#include "search/search_clock.h"
#include "search/search_entry.h"

SearchLog searchLog;

namespace {
void OnNodes(uint32_t, int32_t, int32_t) {}
void OnDepth(int32_t depth, int32_t selective) {
    // The thread tests poll the log while a search is still running, so writes take the mutex.
    std::lock_guard lock(searchLog.mutex);
    searchLog.depths.emplace_back(depth, selective);
}
void OnCurrMove(const char* move, int32_t, int32_t) {
    std::lock_guard lock(searchLog.mutex);
    searchLog.currMoves.emplace_back(move);
}
void OnLine(const char* text, int32_t score) {
    std::lock_guard lock(searchLog.mutex);
    searchLog.lines.push_back({text, score});
}
int32_t Reserved(int32_t v) {
    return v;
}
}  // namespace

void SearchTest::SetUp() {
    SetSpeedCalibrationForTesting(20000);
    // Process id and test name keep test processes running side by side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("velmora-search-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    // Static, so the pointer handed to QuellarInit stays valid after SetUp returns.
    static const EngineCallbacks callbacks{Reserved, OnNodes,  OnDepth, OnCurrMove,
                                           OnLine,   Reserved, Reserved};
    const std::string dir = dir_.string() + "/";
    ASSERT_EQ(QuellarInit(4096, &callbacks, dir.c_str(), 0, QUELLAR_PEER_CHECK_VALUE), 4096);
    QuellarSetParam("Position Learning", "false");
    searchLog.Clear();
}

void SearchTest::TearDown() {
    SetSearchClockForTesting(nullptr);
    QuellarQuit();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

int SearchTest::Command(const std::string& line) {
    return ExecuteCommand(line);
}

PlyRecord* SearchTest::PrepareRootFor(const std::string& fen, int depth, const std::string& moves) {
    Command("position fen " + fen + (moves.empty() ? "" : " moves " + moves));
    stopRequested = false;
    searchState = SearchState::Idle;
    // Reads gamePosition, so the position command must come first; the later steps need the root
    // it returns.
    PlyRecord* root = eval::PrepareRoot(searchContext, gamePosition);
    eval::SetDrawOffsets(root->side);
    InitSearchClock(20000, SearchClockMs());
    eval::ResetLazyMargins(searchContext, *root);
    SetIterationSettings(depth);
    gIteration.rootMaterialDifference = root->material[kWhite] - root->material[kBlack];
    return root;
}

// Does not clear searchLog: a second call in one test appends to the earlier lines.
void SearchTest::Analyse(const std::string& fen, const std::string& goWords, int multiPv) {
    if (fen == "startpos") {
        QuellarSetStartPosition();
    } else {
        QuellarSetPosition(fen.c_str());
    }
    QuellarSetParam("Go Parameters", goWords.c_str());
    QuellarAnalyse(0, multiPv);
}

std::string FirstMove(const std::string& text) {
    // Without a space, find gives npos and the whole text is returned; "e2e4 e7e5" gives "e2e4".
    return text.substr(0, text.find(' '));
}
