// What the controller makes of the engine's numbers and lines: hash size,
// score text, the line store and the display text of lines.
#include <gtest/gtest.h>

#include "chess/fen_text.h"
#include "enginecontrol/hash_size.h"
#include "enginecontrol/line_store.h"
#include "enginecontrol/line_text.h"
#include "enginecontrol/score_text.h"

namespace velmora::enginecontrol {
namespace {

constexpr std::uint64_t kKB = 1024, kMB = 1024 * 1024, kGB = kMB * 1024;

TEST(HashSizeTest, TwoThirdsOfTheFreeMemoryWithinItsLimits) {
    struct {
        std::optional<std::uint64_t> free;
        std::int32_t currentKB, maxKB, expected;
    } const rows[] = {
        {2 * kMB, 0, 8 * 1024, 682},                     // (2048 - 1024) x 2 / 3
        {100 * kKB, 0, 8 * 1024, 512},                   // the minimum, even above the free memory
        {0, 0, 8 * 1024, 512},                           //
        {3 * kMB, 1024, 16 * 1024, 2048},                // the engine's own hash counts as free
        {16 * kGB, 0, 16 * 1024, 16 * 1024},             // a desktop: the cap
        {6 * kGB + 500 * kMB, 0, 12 * 1024, 12 * 1024},  // beyond 32 bits of KB arithmetic
        {std::uint64_t{1} << 62, 4096, 1024, 1024},      // no overflow, however much is free
        {std::nullopt, 0, 4 * 1024, 4 * 1024},           // unknown: the cap
    };
    for (const auto& row : rows)
        EXPECT_EQ(HashSizeKB(row.free, row.currentKB, row.maxKB), row.expected)
            << (row.free ? *row.free : 0);
}

TEST(ScoreTextTest, FromWhitesPointOfView) {
    struct {
        std::int32_t score;
        bool black;
        const char* text;
    } const rows[] = {
        {32766, false, "+M1"},
        {32766, true, "-M1"},
        {32762, false, "+M3"},
        {-32765, false, "-M1"},
        {-32765, true, "+M1"},
        {0, false, "0.00"},
        {0, true, "0.00"},
        {-5, false, "-0.05"},
        {-5, true, "+0.05"},
        {125, false, "+1.25"},
        {1055, true, "-10.55"},
        {32467, false, "+324.67"},
        {-32467, false, "-324.67"},  // the last plain scores
        {32468, false, "+M150"},
        {-32468, false, "-M149"},  // the first mate scores
        // A book move has no evaluation: never "+M-33616".
        {BookMoveScore, false, BookMoveText},
        {BookMoveScore, true, BookMoveText},
    };
    for (const auto& row : rows) EXPECT_EQ(ScoreText(row.score, row.black), row.text) << row.score;
}

chess::GuiMove Move(int from, int to) {
    chess::GuiMove m;
    m.from = static_cast<std::int8_t>(from);
    m.to = static_cast<std::int8_t>(to);
    m.piece = chess::WhitePawn;
    return m;
}

TEST(LineStoreTest, OneLineReplacesItselfAndGivesBestAndPonderMove) {
    LineStore store;
    store.Reset(1);
    store.Store(30, "a", 5, Move(1, 2), Move(3, 4));
    store.Store(-20, "b", 6, Move(5, 6), {});
    EXPECT_EQ(store.Lines()[0], (LineRecord{-20, "b", 6, Move(5, 6)}));
    EXPECT_EQ(store.Lines()[1].depth, 0);
    EXPECT_TRUE(chess::SameMove(store.BestMove(), Move(5, 6)));
    EXPECT_TRUE(store.PonderMove().IsNull());
}

TEST(LineStoreTest, LinesWithTheSameFirstMoveShareARecord) {
    LineStore store;
    store.Reset(3);
    store.Store(10, "a1", 4, Move(1, 2), Move(3, 4));
    store.Store(50, "b1", 4, Move(5, 6), Move(7, 8));
    EXPECT_EQ(store.Lines()[0].text, "b1");  // moved up past the lower score
    EXPECT_EQ(store.Lines()[1].text, "a1");
    EXPECT_TRUE(chess::SameMove(store.BestMove(), Move(5, 6)));
    store.Store(70, "a2", 5, Move(1, 2), Move(9, 10));
    EXPECT_EQ(store.Lines()[0].text, "a2");
    EXPECT_EQ(store.Lines()[1].text, "b1");
    EXPECT_EQ(store.Lines()[2].depth, 0);  // still unused
    EXPECT_TRUE(chess::SameMove(store.PonderMove(), Move(9, 10)));
    // A line that falls stays where it is: only better lines move up.
    store.Store(-90, "a3", 6, Move(1, 2), {});
    EXPECT_EQ(store.Lines()[0].text, "a3");
    EXPECT_TRUE(chess::SameMove(store.BestMove(), Move(1, 2)));
}

TEST(LineStoreTest, ANewFirstMoveReplacesTheLastRecordOfAFullTable) {
    LineStore store;
    store.Reset(2);
    store.Store(40, "a", 4, Move(1, 2), {});
    store.Store(20, "b", 4, Move(3, 4), {});
    store.Store(10, "c", 4, Move(5, 6), {});
    EXPECT_EQ(store.Lines()[0].text, "a");
    EXPECT_EQ(store.Lines()[1].text, "c");
    store.Store(60, "d", 5, Move(7, 8), Move(1, 2));
    EXPECT_EQ(store.Lines()[0].text, "d");
    EXPECT_EQ(store.Lines()[1].text, "a");
    EXPECT_TRUE(chess::SameMove(store.BestMove(), Move(7, 8)));
    EXPECT_TRUE(chess::SameMove(store.PonderMove(), Move(1, 2)));
    // Records beyond the line count are never touched.
    EXPECT_EQ(store.Lines()[2].depth, 0);
}

chess::GuiPosition Position(std::string_view fen) {
    chess::GuiPosition position;
    EXPECT_TRUE(chess::ReadFen(position, fen));
    return position;
}

TEST(LineTextTest, MoveNumbersLettersAndMarks) {
    struct {
        const char* fen;
        int moveNumber;
        const char* line;
        bool german;
        const char* text;
        int moves;
    } const rows[] = {
        {chess::StartFen.data(), 0, "e2e4 e7e5 g1f3", false, "1.e4 e5 2.Nf3 ", 3},
        {chess::StartFen.data(), 0, "e2e4 e7e5 g1f3", true, "1.e4 e5 2.Sf3 ", 3},
        // Black first: "N..", and the number rises before White's moves.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 1, "e7e5 g1f3 b8c6", true,
         "1..e5 2.Sf3 Sc6 ", 3},
        // Fool's mate: check mark and mate mark.
        {chess::StartFen.data(), 0, "f2f3 e7e5 g2g4 d8h4", false, "1.f3 e5 2.g4 Qh4# ", 4},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 40", 39, "a1a8 e8e7", false, "40.Ra8+ Ke7 ", 2},
        {"8/4P1k1/8/8/8/8/8/4K3 w - - 0 60", 59, "e7e8q", false, "60.e8=Q ", 1},
        // Reading stops at the first move that is not legal there.
        {chess::StartFen.data(), 0, "e2e4 e2e4 g1f3", false, "1.e4 ", 1},
        {chess::StartFen.data(), 0, "e9e4", false, "", 0},
        {chess::StartFen.data(), 0, "", false, "", 0},
    };
    for (const auto& row : rows) {
        const chess::GuiPosition position = Position(row.fen);
        const ShownLine shown =
            ShowLine(position, row.moveNumber, row.line,
                     row.german ? chess::GermanPieceLetters() : chess::EnglishPieceLetters());
        EXPECT_EQ(shown.text, row.text) << row.line;
        EXPECT_EQ(shown.moves, row.moves) << row.line;
        EXPECT_EQ(chess::WriteFen(position), chess::WriteFen(Position(row.fen)));
    }
}

TEST(LineTextTest, FirstTwoMovesAndThirtyAtMost) {
    const chess::GuiPosition start = Position(chess::StartFen);
    std::string shuffle;
    for (int i = 0; i < 10; ++i) shuffle += "g1f3 g8f6 f3g1 f6g8 ";
    const ShownLine shown = ShowLine(start, 0, shuffle, chess::EnglishPieceLetters());
    EXPECT_EQ(shown.moves, 30);
    EXPECT_EQ(chess::SquareName(shown.first.from), "g1");
    EXPECT_EQ(chess::SquareName(shown.second.to), "f6");
    EXPECT_EQ(shown.first.piece, chess::WhiteKnight);
}

TEST(LineTextTest, CurrentMoveForEachSide) {
    chess::GuiPosition white = Position(chess::StartFen);
    EXPECT_EQ(ShowCurrentMove(white, 0, "g1f3", chess::GermanPieceLetters()), "1.Sf3");
    chess::GuiPosition black =
        Position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 12");
    EXPECT_EQ(ShowCurrentMove(black, 12, "g8f6", chess::EnglishPieceLetters()), "12...Nf6");
}

}  // namespace
}  // namespace velmora::enginecontrol
