// Coordinate move text, playing moves on the game position and its history.
#include <gtest/gtest.h>

#include <cstring>

#include "board/keys.h"
#include "board/position.h"

namespace {

// The expected value is the whole packed move word, so a row also checks the moving piece, the
// captured piece, the promotion and the move kind, not just the two squares.
struct ParseCase {
    const char* fen;
    const char* text;
    Move expected;  // 0: refused
};

}  // namespace

// ParseMove is given the board and the side but no flags, so castling and en passant have to be
// recognised from the pieces alone; legality is left to ParseLegalMove.
TEST(MoveText, ParseTable) {
    const char* promo = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
    const char* blackPromo = "4k3/8/8/8/8/8/3p4/K7 b - - 0 1";
    const char* ep = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
    const char* bare = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // SquareAt takes file, then rank, both counted from 1: SquareAt(5, 7) is e7.
    const Square e7 = SquareAt(5, 7), e8 = kE8, d2 = SquareAt(4, 2), d1 = kD1;
    const ParseCase cases[] = {
        {promo, "e7e8q", MakeMoveWord(e7, e8, kWhitePawn, 0, kWhiteQueen)},
        {promo, "e7e8Q", MakeMoveWord(e7, e8, kWhitePawn, 0, kWhiteQueen)},
        {promo, "E7E8n", MakeMoveWord(e7, e8, kWhitePawn, 0, kWhiteKnight)},
        {promo, "e7e8k", 0},
        {promo, "e7e8qq", 0},
        {blackPromo, "d2d1r", MakeMoveWord(d2, d1, kBlackPawn, 0, kBlackRook)},
        // The king's two-square step is castling even without the right.
        {bare, "e1g1", MakeMoveWord(kE1, kG1, kWhiteKing, 0, 0, kMoveCastling)},
        {bare, "e1c1", MakeMoveWord(kE1, kC1, kWhiteKing, 0, 0, kMoveCastling)},
        {bare, "e1e2", MakeMoveWord(kE1, SquareAt(5, 2), kWhiteKing)},
        // A pawn onto an empty square of another file captures en passant.
        {ep, "e5d6",
         MakeMoveWord(SquareAt(5, 5), SquareAt(4, 6), kWhitePawn, kBlackPawn, 0, kMoveEnPassant)},
        {start, "e2e4",
         MakeMoveWord(SquareAt(5, 2), SquareAt(5, 4), kWhitePawn, 0, 0, kMoveDoubleStep)},
        {start, "g1f3", MakeMoveWord(kG1, SquareAt(6, 3), kWhiteKnight)},
        {start, "e3e4", 0},  // empty from square
        {start, "i2i4", 0},
        {start, "e2e9", 0},
        {start, "e2e", 0},
        {start, "", 0},
    };
    // A FEN that fails to load ends the test, because board and side would be unusable; a wrong
    // move word only marks its row and the loop goes on.
    for (const auto& c : cases) {
        uint8_t board[kBoardBytes];
        int side;
        uint16_t flags;
        ASSERT_EQ(ParseFen(c.fen, board, side, flags), 1) << c.fen;
        EXPECT_EQ(ParseMove(c.text, board, side), c.expected) << c.text;
    }
}

TEST(MoveText, WritesCoordinatesPromotionLetterAndNullMove) {
    // Longest text: four coordinate characters, a promotion letter and the terminating zero.
    char out[6];
    MoveToText(MakeMoveWord(SquareAt(5, 7), kE8, kWhitePawn, 0, kWhiteQueen), out);
    EXPECT_STREQ(out, "e7e8q");
    // The promotion letter is lower case for either colour, and the captured rook leaves no trace
    // in the text.
    MoveToText(MakeMoveWord(SquareAt(2, 2), kA1, kBlackPawn, kWhiteRook, kBlackKnight), out);
    EXPECT_STREQ(out, "b2a1n");
    MoveToText(MakeMoveWord(kG1, SquareAt(6, 3), kWhiteKnight), out);
    EXPECT_STREQ(out, "g1f3");
    MoveToText(kNullMove, out);
    EXPECT_STREQ(out, "0000");
    MoveToText(0, out);
    EXPECT_STREQ(out, "0000");
}

TEST(GamePosition, PlayedMovesUpdateBoardFlagsAndRepetitionKeys) {
    // gamePosition is shared by the tests below, so each one first loads a position and then
    // resets the history from it.
    EnginePosition& g = gamePosition;
    SetStartPosition(g.board, g.side, g.flags);
    ResetHistory(g.board, g.side, g.flags);
    // Three zero keys precede the key of the starting position, so the position after n moves has
    // its key at index 3 + n.
    ASSERT_EQ(g.repetitionKeys.size(), 4u);
    EXPECT_EQ(g.repetitionKeys[0] | g.repetitionKeys[1] | g.repetitionKeys[2], 0u);
    EXPECT_EQ(g.repetitionKeys[3], ComputeKeys(g.board).lock);

    // ParseLegalMove takes only the text and reads it against the current game position, so each
    // move must be played before the next is parsed.
    for (const char* text : {"e2e4", "d7d5", "e4e5", "f7f5"})
        ASSERT_EQ(PlayGameMove(ParseLegalMove(text)), 1) << text;
    EXPECT_EQ(EnPassantSquare(g.flags), SquareAt(6, 6));
    // Capture en passant, then castle: the rook follows and the rights go.
    for (const char* text : {"e5f6", "g8f6", "g1f3", "e7e6", "f1e2", "f8e7", "e1g1"})
        ASSERT_EQ(PlayGameMove(ParseLegalMove(text)), 1) << text;
    EXPECT_EQ(g.board[SquareAt(6, 5)], 0);  // the f5 pawn was taken
    EXPECT_EQ(g.board[kG1], kWhiteKing);
    EXPECT_EQ(g.board[kF1], kWhiteRook);
    EXPECT_EQ(g.board[kH1], 0);
    // Exact equality also shows that no en-passant square is left over. Black keeps both rights
    // because only pawns, the g8 knight and the f8 bishop have moved.
    EXPECT_EQ(g.flags, kBlackShort | kBlackLong);
    EXPECT_EQ(g.side, kBlack);
    EXPECT_EQ(g.current, 11u);
    // Entry n holds the move that led to position n, with the side to move and flags after it;
    // entry 0 therefore has no move.
    EXPECT_EQ(g.history[g.current].move, MakeMoveWord(kE1, kG1, kWhiteKing, 0, 0, kMoveCastling));
    EXPECT_EQ(g.history[g.current].side, kBlack);
    EXPECT_EQ(g.history[g.current].flags, g.flags);
    EXPECT_EQ(g.history[0].move, 0u);
    ASSERT_EQ(g.repetitionKeys.size(), 4u + 11u);
    EXPECT_EQ(g.repetitionKeys.back(), ComputeKeys(g.board).lock);
}

TEST(GamePosition, MoveWordsNotLegalThereAreRefused) {
    EnginePosition& g = gamePosition;
    ASSERT_EQ(ParseFen("r3k2r/8/8/8/8/8/4q3/R3K2R w Qk - 0 1", g.board, g.side, g.flags), 1);
    ResetHistory(g.board, g.side, g.flags);
    const char* refused[] = {
        "e1g1",   // no right for the short castle
        "e1c1",   // in check
        "a1a8q",  // a promotion letter on a rook move
        "e1d1",   // d1 is covered by the queen
        "h1h8",   // leaves the king in check
        "a8a1",   // Black's piece while White is to move
        "xx",
    };
    for (const char* text : refused) EXPECT_EQ(ParseLegalMove(text), 0u) << text;
    // Nothing defends the queen on e2, so the king may take it, and the returned word carries the
    // captured piece.
    EXPECT_EQ(ParseLegalMove("e1e2"), MakeMoveWord(kE1, SquareAt(5, 2), kWhiteKing, kBlackQueen));
}

TEST(GamePosition, HistoryGrowsPastAnyFixedSize) {
    EnginePosition& g = gamePosition;
    SetStartPosition(g.board, g.side, g.flags);
    ResetHistory(g.board, g.side, g.flags);
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // 1200 plies are 300 full knight cycles, each ending with the start placement and White to
    // move, so the same four texts stay legal.
    for (int i = 0; i < 1200; ++i) ASSERT_EQ(PlayGameMove(ParseLegalMove(cycle[i % 4])), 1) << i;
    EXPECT_EQ(g.current, 1200u);
    EXPECT_EQ(g.history.size(), 1201u);
    ASSERT_EQ(g.repetitionKeys.size(), 1204u);
    // Every fourth position repeats the start position.
    for (size_t i = 3; i < g.repetitionKeys.size(); i += 4)
        EXPECT_EQ(g.repetitionKeys[i], g.repetitionKeys[3]);
    // Index 4 is the position after g1f3; without this check, keys that never change would pass
    // the loop above.
    EXPECT_NE(g.repetitionKeys[4], g.repetitionKeys[3]);
}
