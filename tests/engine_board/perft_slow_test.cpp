// The deep depths of the reference suite, one test per suite line so that
// ctest can spread them over the cores.
#include <gtest/gtest.h>

#include "board/perft.h"
#include "board_fixture.h"
#include "peer_perft.h"
#include "perft_limits.h"

class DeepPerft : public ::testing::TestWithParam<int> {};

TEST_P(DeepPerft, MatchesReference) {
    auto lines = ReadPerftSuite();
    // Leaves the test before lines is indexed; the parameters below run up to 5 and so need six
    // suite lines.
    ASSERT_LT(static_cast<size_t>(GetParam()), lines.size());
    const PerftLine& line = lines[GetParam()];
    BoardFixture f;
    PlyRecord* root = f.Load(line.fen);
    int ran = 0;
    for (size_t d = 1; d <= line.counts.size(); ++d) {
        const uint64_t expected = line.counts[d - 1];
        // counts[0] is depth 1. A count of exactly 3,000,000 still belongs to the fast suite;
        // 3,000,001 is the first that can run here.
        if (expected <= kCheapPerftNodes) continue;
        if (expected > kSlowPerftNodes) {
            std::printf("skipped depth %zu (%llu paths) in this build\n", d,
                        static_cast<unsigned long long>(expected));
            continue;
        }
        EXPECT_EQ(Perft(*f.ctx, root, static_cast<int>(d)), expected) << line.fen << " depth " << d;
        ++ran;
    }
    std::printf("%d deep depths checked\n", ran);
}

// Range excludes its end, so the parameters are 0 to 5; a seventh suite line needs a larger end to
// be run.
INSTANTIATE_TEST_SUITE_P(SuiteLines, DeepPerft, ::testing::Range(0, 6));

TEST(PeerPerft, DepthThreeAgreesWithPeerEngine) {
    if (!PeerAvailable()) GTEST_SKIP() << "stockfish is not installed";
    ComparePeerDivide(PeerPositions(), 3);
}
