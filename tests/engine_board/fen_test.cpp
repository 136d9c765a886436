// FEN reading: what is taken, what is refused, and that a refusal keeps the
// previous position.
#include <gtest/gtest.h>

#include <cstring>

#include "board/position.h"

namespace {

const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct FenCase {
    const char* fen;
    int ok;
    int side;
    uint16_t flags;
};

}  // namespace

TEST(Fen, AcceptedPositionsGiveSideAndFlags) {
    const FenCase cases[] = {
        {kStart, 1, 0, 960},
        // Rooks off their corners: the castling letters are skipped.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1R1QKBR1 w KQkq - 0 1", 1, 0, 64 + 128},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", 1, 1, 512 + 64},
        // No castling field at all: success with no rights.
        {"4k3/8/8/8/8/8/8/4K3 b", 1, 1, 0},
        // En passant after 1. e4 (target e3) and after 1. e4 d5 2. e5 f5 (target f6).
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 1, 1, 960 + 21},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 1, 0, 960 + 46},
        // An en-passant square without the pawn that made the double step is ignored.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", 1, 0, 960},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1", 1, 1, 960},
        // Short ranks end early at "/" or a blank and are empty to the end.
        {"4k3/8/8/8/8/8/8/4K w - - 0 1", 1, 0, 0},
        // An unknown castling letter ends the field (and the reading) with success.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KXq - 0 1", 1, 0, 512},
    };
    for (const auto& c : cases) {
        uint8_t board[kBoardBytes];
        int side = -1;
        uint16_t flags = 0xffff;
        ASSERT_EQ(ParseFen(c.fen, board, side, flags), c.ok) << c.fen;
        EXPECT_EQ(side, c.side) << c.fen;
        EXPECT_EQ(flags, c.flags) << c.fen;
        EXPECT_EQ(board[0], kOffBoard);
    }
}

TEST(Fen, BoardMatchesPieceLetters) {
    uint8_t board[kBoardBytes], start[kBoardBytes];
    int side, startSide;
    uint16_t flags, startFlags;
    ASSERT_EQ(ParseFen(kStart, board, side, flags), 1);
    SetStartPosition(start, startSide, startFlags);
    EXPECT_EQ(std::memcmp(board, start, kBoardBytes), 0);
    EXPECT_EQ(board[kE1], kWhiteKing);
    EXPECT_EQ(board[kD8], kBlackQueen);
    EXPECT_EQ(board[SquareAt(1, 2)], kWhitePawn);
    EXPECT_EQ(board[SquareAt(8, 7)], kBlackPawn);
    char text[100];
    PositionToFen(board, side, flags, text, sizeof text);
    EXPECT_STREQ(text, kStart);
}

TEST(Fen, UnsoundTextIsRefusedAndPreviousPositionKept) {
    const char* refused[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",   // side letter
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // digit 9
        "rnbqkbnr/pppppppp/36/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // run past the rank
        "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // nine squares
        "rnbqkbnr/ppppzppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // unknown letter
        "rnbqkbnr/pppppppp/8/8",                                      // text ends in the board
        "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",     // no black king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w KQkq - 0 1",   // two white kings
        "rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // 17 white pieces
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP w Qkq - 0 1",    // pawn on the first rank
        "rnbqkbPr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1",   // pawn on the last rank
        "4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1",                            // side not to move in check
        "4k3/8/8/8/8/8/3p4/4K3 b - - 0 1",  // white king attacked, Black to move
    };
    uint8_t board[kBoardBytes];
    int side;
    uint16_t flags;
    SetStartPosition(board, side, flags);
    uint8_t kept[kBoardBytes];
    std::memcpy(kept, board, kBoardBytes);
    for (const char* fen : refused) {
        EXPECT_EQ(ParseFen(fen, board, side, flags), 0) << fen;
        EXPECT_EQ(std::memcmp(board, kept, kBoardBytes), 0) << fen;
        EXPECT_EQ(side, 0);
        EXPECT_EQ(flags, 960);
    }
}

// More promoted pieces than missing pawns would overrun the fixed type lists.
TEST(Fen, PromotedMaterialLimitedByMissingPawns) {
    uint8_t board[kBoardBytes];
    int side;
    uint16_t flags;
    // Eight pawns plus three knights: one knight too many.
    EXPECT_EQ(ParseFen("4k3/8/8/8/8/8/PPPPPPPP/NNN1K3 w - - 0 1", board, side, flags), 0);
    // Ten knights and no pawns is reachable (eight promotions), eleven is not.
    EXPECT_EQ(ParseFen("4k3/8/8/8/8/1NNNNNNN/8/NNN1K3 w - - 0 1", board, side, flags), 1);
    EXPECT_EQ(ParseFen("4k3/8/8/8/8/NNNNNNNN/8/NNN1K3 w - - 0 1", board, side, flags), 0);
    // Nine queens with no pawns left, but not ten.
    EXPECT_EQ(ParseFen("5k2/8/8/8/8/8/QQQQQ2Q/QQQQK3 w - - 0 1", board, side, flags), 0);
    EXPECT_EQ(ParseFen("5k2/8/8/8/8/8/QQQQQ3/QQQQK3 w - - 0 1", board, side, flags), 1);
}
