// Legal move counts against the independent reference counts of perft.epd,
// shallow depths here (the deeper ones run in the slow suite).
#include <set>

#include "chess_test_support.h"
#include "perft_cases.h"

namespace velmora::chess::testing {
namespace {

constexpr std::uint64_t FastNodeBudget = 100000;

class PerftFast : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftFast, MatchesReferenceCount) {
    GuiPosition position = FromFen(GetParam().fen);
    const std::string before = WriteFen(position);
    EXPECT_EQ(Perft(position, GetParam().depth), GetParam().expected);
    EXPECT_EQ(WriteFen(position), before) << "perft must leave the position as it found it";
    EXPECT_EQ(position.MovesMade(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ReferenceFile, PerftFast,
                         ::testing::ValuesIn(LoadPerftCases(0, FastNodeBudget)),
                         [](const auto& info) { return PerftCaseName(info.param, info.index); });

TEST(PerftFile, EveryLineIsReadAndWrittenBackUnchanged) {
    std::set<std::string> fens;
    for (const PerftCase& c : LoadPerftCases(0, UINT64_MAX)) fens.insert(c.fen);
    ASSERT_GE(fens.size(), 6u) << "perft.epd not found or not parsed";
    for (const std::string& fen : fens) {
        GuiPosition position;
        ASSERT_TRUE(ReadFen(position, fen)) << fen;
        EXPECT_EQ(WriteFen(position), fen);
    }
}

// The three ways of asking about moves (the full list, the stop-at-first
// search and the per-square targets) must agree in every position two plies
// deep from each reference position.
TEST(PerftFile, MoveListAgreesWithHasLegalMoveAndLegalTargets) {
    std::set<std::string> fens;
    for (const PerftCase& c : LoadPerftCases(0, UINT64_MAX)) fens.insert(c.fen);
    auto check = [](GuiPosition& position) {
        const std::vector<GuiMove> moves = LegalMoves(position);
        ASSERT_EQ(position.HasLegalMove(), !moves.empty()) << WriteFen(position);
        for (Square from = 0; from < BoardCells; ++from) {
            if (!OnBoard(from)) continue;
            std::set<Square> fromList;
            for (const GuiMove& m : moves)
                if (m.from == from) fromList.insert(m.to);
            const std::vector<Square> targets = position.LegalTargets(from);
            ASSERT_EQ(std::set<Square>(targets.begin(), targets.end()), fromList)
                << SquareName(from) << " in " << WriteFen(position);
        }
    };
    for (const std::string& fen : fens) {
        GuiPosition position = FromFen(fen);
        check(position);
        for (const GuiMove& move : LegalMoves(position)) {
            position.MakeMove(move);
            check(position);
            position.UnmakeMove(move);
        }
    }
}

// Make then unmake of every legal move restores placement, side, rights,
// en passant and counters exactly.
TEST(PerftFile, UnmakeRestoresEveryField) {
    std::set<std::string> fens;
    for (const PerftCase& c : LoadPerftCases(0, UINT64_MAX)) fens.insert(c.fen);
    fens.insert("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    for (const std::string& fen : fens) {
        GuiPosition position = FromFen(fen);
        const GuiPosition original = position;
        for (const GuiMove& move : LegalMoves(position)) {
            position.MakeMove(move);
            position.UnmakeMove(move);
            ASSERT_EQ(position.squares, original.squares) << CoordinateText(move) << " " << fen;
            ASSERT_EQ(position.state, original.state) << CoordinateText(move) << " " << fen;
            ASSERT_EQ(position.whiteToMove, original.whiteToMove);
            ASSERT_EQ(position.HalfmoveClock(), original.HalfmoveClock());
            ASSERT_EQ(position.FullmoveNumber(), original.FullmoveNumber());
            ASSERT_EQ(position.MovesMade(), 0u);
        }
    }
}

}  // namespace
}  // namespace velmora::chess::testing
