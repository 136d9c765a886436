// Move-path counts against the reference suite. Every depth the suite lists
// runs: the cheap ones here, the deep ones in the slow suite.
#include "board/perft.h"

#include <gtest/gtest.h>

#include "board_fixture.h"
#include "peer_perft.h"
#include "perft_limits.h"

TEST(Perft, SuiteHasAllReferenceLines) {
    auto lines = ReadPerftSuite();
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& l : lines) EXPECT_GE(l.counts.size(), 5u) << l.fen;
}

TEST(Perft, CheapDepthsMatchReference) {
    for (const auto& line : ReadPerftSuite()) {
        BoardFixture f;
        PlyRecord* root = f.Load(line.fen);
        for (size_t d = 1; d <= line.counts.size(); ++d) {
            if (line.counts[d - 1] > kCheapPerftNodes) break;
            EXPECT_EQ(Perft(*f.ctx, root, static_cast<int>(d)), line.counts[d - 1])
                << line.fen << " depth " << d;
        }
    }
}

// The staged picker (captures, killers, the rest) must hand out exactly the
// moves that generation of all moves finds.
TEST(Perft, StagedPickerWalkMatchesReference) {
    for (const auto& line : ReadPerftSuite()) {
        BoardFixture f;
        PlyRecord* root = f.Load(line.fen);
        for (size_t d = 1; d <= line.counts.size() && line.counts[d - 1] <= kCheapPerftNodes / 4;
             ++d)
            EXPECT_EQ(Perft(*f.ctx, root, static_cast<int>(d), true), line.counts[d - 1])
                << line.fen << " depth " << d;
    }
}

TEST(Perft, AgreesWithPeerEngineOnUnseenPositions) {
    if (!PeerAvailable()) GTEST_SKIP() << "stockfish is not installed";
    auto fens = PeerPositions();
    ASSERT_GT(fens.size(), 400u);
    ComparePeerDivide(fens, 2);
}
