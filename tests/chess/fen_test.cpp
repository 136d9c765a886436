// FEN text: round trips, the en-passant field, move counters and refusals.
#include "chess_test_support.h"

namespace velmora::chess::testing {
namespace {

TEST(FenRoundTrip, StandardSixFieldTextComesBackUnchanged) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 17 42",
        "8/8/8/8/8/8/8/K6k w - - 99 120",
    };
    for (const char* fen : fens) {
        GuiPosition position;
        ASSERT_TRUE(ReadFen(position, fen)) << fen;
        EXPECT_EQ(WriteFen(position), fen);
    }
}

TEST(FenRoundTrip, WrittenAfterMovesCarriesTargetAndCounters) {
    GuiPosition position;
    position.Reset();
    EXPECT_EQ(WriteFen(position), StartFen);
    Play(position, {"e4", "a6", "e5", "d5"});
    const std::string fen = WriteFen(position);
    EXPECT_EQ(fen, "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    GuiPosition again;
    ASSERT_TRUE(ReadFen(again, fen));
    for (Square s = 0; s < BoardCells; ++s) {
        if (OnBoard(s)) {
            EXPECT_EQ(again.At(s), position.At(s)) << SquareName(s);
        }
    }
    EXPECT_EQ(again.state, position.state);
    EXPECT_EQ(again.PositionKey(), position.PositionKey());
}

TEST(FenEnPassant, FieldIsReadOnlyWhenItFitsThePosition) {
    struct Case {
        const char* fen;
        const char* target;  // expected en-passant square, "" for none
    };
    const Case cases[] = {
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "d6"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", ""},   // no pawn beside
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", ""},     // wrong side
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", ""},  // no pawn passed
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d9 0 2", ""},  // no square
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq z6 0 2", ""},
    };
    for (const Case& c : cases) {
        GuiPosition position = FromFen(c.fen);
        const std::string got =
            position.EnPassantSquare() == 0 ? "" : SquareName(position.EnPassantSquare());
        EXPECT_EQ(got, c.target) << c.fen;
    }
}

// The target stays in the state (it is what the board allows geometrically)
// but is written only when the capture is legal, as other programs expect.
TEST(FenEnPassant, WrittenOnlyWhenTheCaptureIsLegal) {
    GuiPosition pinned = FromFen("8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1");
    EXPECT_EQ(SquareName(pinned.EnPassantSquare()), "c6");
    EXPECT_EQ(WriteFen(pinned), "8/8/8/KPp4r/8/8/8/4k3 w - - 0 1");
    GuiPosition free = FromFen("8/8/8/1Pp4r/K7/8/8/4k3 w - c6 0 1");
    EXPECT_EQ(WriteFen(free), "8/8/8/1Pp4r/K7/8/8/4k3 w - c6 0 1");
}

TEST(FenReading, ShortTextsAndPartialFields) {
    GuiPosition position;
    ASSERT_TRUE(ReadFen(position, "4k3/8/8/8/8/8/8/R3K2R w"));
    EXPECT_EQ(position.CastlingRights(), 0u);
    EXPECT_EQ(WriteFen(position), "4k3/8/8/8/8/8/8/R3K2R w - - 0 1");

    // Castling letters grant only where king and rook stand.
    ASSERT_TRUE(ReadFen(position, "r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1"));
    EXPECT_EQ(position.CastlingRights(), WhiteShortCastle | BlackLongCastle);

    // Four fields (as the old writer made them) read with default counters.
    ASSERT_TRUE(ReadFen(position, "4k3/8/8/8/8/8/8/4K3 b - -"));
    EXPECT_EQ(position.HalfmoveClock(), 0);
    EXPECT_EQ(position.FullmoveNumber(), 1);
    EXPECT_EQ(position.SideToMove(), Black);

    // A rank may end early at "/"; the rest of it stays empty.
    ASSERT_TRUE(ReadFen(position, "4k/8/8/8/8/8/8/4K w - - 3 9"));
    EXPECT_EQ(WriteFen(position), "4k3/8/8/8/8/8/8/4K3 w - - 3 9");

    // Reading replaces any history of the position.
    position.Reset();
    Play(position, {"e4"});
    ASSERT_TRUE(ReadFen(position, StartFen));
    EXPECT_EQ(position.MovesMade(), 0u);
}

TEST(FenReading, SixteenBitTextIsNarrowed) {
    GuiPosition position;
    ASSERT_TRUE(ReadFen(position, std::u16string(u"4k3/8/8/8/8/8/8/4K3 b - - 5 7")));
    EXPECT_EQ(WriteFenWide(position), u"4k3/8/8/8/8/8/8/4K3 b - - 5 7");
}

TEST(FenReading, Refusals) {
    const char* bad[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w KQkq - 0 1",  // no white king
        "8/8/8/8/8/8/8/8 w - - 0 1",                                 // no kings at all
        "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                            // two white kings
        "4k3/8/8/8/8/8/8/4K2P w - - 0 1",                            // pawn on rank 1
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                           // side not to move in check
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                             // no such side
        "4k3/8/8/8/8/8/8/4K3 white",                                 // nor this
        "4k3/8/8/8/8/8/8/4K3",                                       // side missing
        "4k3/8/8/8/8/8/4K3 w - - 0 1",                               // seven ranks
        "4k3/8/8/8/8/8/8/4K2Z w - - 0 1",                            // no such piece
        "4k3/8/8/8/8/8/8/4K32 w - - 0 1",                            // rank too long
        "QQQQkQQQ/QQQQQQQQ/8/8/8/8/8/4K3 w - - 0 1",                 // more queens than pawns allow
    };
    for (const char* fen : bad) {
        GuiPosition position;
        EXPECT_FALSE(ReadFen(position, fen)) << fen;
    }
}

}  // namespace
}  // namespace velmora::chess::testing
