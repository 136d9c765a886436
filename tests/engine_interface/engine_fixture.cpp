/*
 * Records the engine's callbacks in one global log and gives each test a freshly initialised
 * engine. SetUp starts the engine with the recording callbacks and a scratch directory, then
 * empties the log, so a test sees only the calls made after that; TearDown quits the engine. A
 * reserved callback entry fails the test when it is called.
 */
#include "engine_fixture.h"

#include "interface/interpreter.h"
#include "interface/search_report.h"
#include "interface/speed_calibration.h"

CallbackLog callbackLog;

namespace {
void OnNodes(uint32_t low, int32_t high, int32_t zero) {
    EXPECT_EQ(zero, 0);
    // The high word moves up 32 bits and the unsigned low word fills the rest: high 1 and low
    // 0x23456789 give 0x123456789.
    callbackLog.nodes.push_back(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low);
    callbackLog.order.push_back(1);
}
void OnDepth(int32_t depth, int32_t selective) {
    callbackLog.depths.emplace_back(depth, selective);
    callbackLog.order.push_back(2);
}
void OnCurrMove(const char* move, int32_t number, int32_t count) {
    callbackLog.currMoves.push_back({move, number, count});
    callbackLog.order.push_back(3);
}
void OnLine(const char* text, int32_t score) {
    callbackLog.lines.push_back({text, score});
    callbackLog.order.push_back(4);
}
int32_t NeverCalled(int32_t) {
    ADD_FAILURE() << "a reserved callback entry was called";
    return 0;
}

// The speed measurement only spaces clock checks; a test process need not
// spend a second on it.
struct PresetCalibration : ::testing::Environment {
    void SetUp() override { SetSpeedCalibrationForTesting(5000); }
};
// googletest owns and deletes the registered environment.
const auto* const kPreset = ::testing::AddGlobalTestEnvironment(new PresetCalibration);
}  // namespace

EngineCallbacks RecordingCallbacks() {
    return {NeverCalled, OnNodes, OnDepth, OnCurrMove, OnLine, NeverCalled, NeverCalled};
}

void EngineTest::SetUp() {
    EngineCallbacks callbacks = RecordingCallbacks();
    // The engine appends its file names directly to this text, so the slash has to be there.
    std::string directory = dir_.string() + "/";
    ASSERT_EQ(QuellarInit(kHashKB, &callbacks, directory.c_str(), 0, QUELLAR_PEER_CHECK_VALUE),
              kHashKB);
    ResetLastDepthPairForTesting();
    callbackLog.Clear();
}

void EngineTest::TearDown() {
    QuellarQuit();
}

int EngineTest::Command(const std::string& line) {
    return ExecuteCommand(line);
}
