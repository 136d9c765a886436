// Board rules: en passant, castling, rights, promotion records, end tests,
// set-up validity, position key and the guards on off-board indices.
#include <algorithm>

#include "chess_test_support.h"

namespace velmora::chess::testing {
namespace {

TEST(EnPassant, TargetIsSetOnlyWhenAnEnemyPawnStandsBeside) {
    GuiPosition position;
    position.Reset();
    Play(position, {"e4"});
    // No black pawn stands on d4 or f4 after e4, so no target is recorded, though the pawn moved
    // two squares. In the next moves d5 lands beside the white pawn on e5, which does record d6.
    EXPECT_EQ(position.EnPassantSquare(), 0);
    Play(position, {"a6", "e5", "d5"});
    EXPECT_EQ(SquareName(position.EnPassantSquare()), "d6");

    GuiMove capture;
    ASSERT_TRUE(ReadMoveText(position, "exd6", capture));
    EXPECT_TRUE(capture.IsEnPassant());
    EXPECT_EQ(capture.captured, BlackPawn);
    position.MakeMove(capture);
    // En passant is the one capture whose victim, here on d5, is not on the destination square d6,
    // so making it changes three squares and taking it back must restore all three.
    EXPECT_EQ(position.At(Sq("d5")), Empty) << "the passed pawn must be removed";
    EXPECT_EQ(position.At(Sq("d6")), WhitePawn);
    position.UnmakeMove(capture);
    EXPECT_EQ(position.At(Sq("d5")), BlackPawn);
    EXPECT_EQ(SquareName(position.EnPassantSquare()), "d6");
}

TEST(EnPassant, TheRightLapsesAfterOneMove) {
    GuiPosition position;
    position.Reset();
    Play(position, {"e4", "a6", "e5", "d5", "Nf3", "h6"});
    GuiMove move;
    // TryMove lets a pinned piece move, so it does not judge the king's safety in general; a
    // refusal here shows that the right itself has gone after Nf3 and h6.
    EXPECT_FALSE(position.TryMove(Sq("e5"), Sq("d6"), 0, move));
}

// Square a1 is index 0, which the state word uses for "no target": a black
// pawn stepping diagonally onto an empty a1 is no en-passant capture.
TEST(EnPassant, EmptyA1IsNeverAnEnPassantTarget) {
    GuiPosition position = FromFen("4k3/8/8/8/8/8/1p6/4K3 b - - 0 1");
    GuiMove move;
    EXPECT_FALSE(position.TryMove(Sq("b2"), Sq("a1"), Queen, move));
    EXPECT_TRUE(position.TryMove(Sq("b2"), Sq("b1"), Queen, move));
}

struct CastlingCase {
    const char* name;
    const char* fen;
    const char* from;
    const char* to;
    bool allowed;
};

void PrintTo(const CastlingCase& c, std::ostream* out) {
    *out << c.name;
}

class Castling : public ::testing::TestWithParam<CastlingCase> {};

TEST_P(Castling, FollowsTheRules) {
    const CastlingCase& c = GetParam();
    GuiPosition position = FromFen(c.fen);
    GuiMove move;
    // IsCastling is tested too, so that a king move accepted as something else does not count.
    // TryMove has to refuse attacked crossing squares by itself here, unlike a pin, which it lets
    // through for IsLegalMove to catch.
    const bool accepted = position.TryMove(Sq(c.from), Sq(c.to), 0, move) && move.IsCastling();
    EXPECT_EQ(accepted, c.allowed);
    if (accepted) {
        position.MakeMove(move);
        const bool kingSide = Sq(c.to) > Sq(c.from);
        const int rank = RankOf(Sq(c.from));
        const PieceCode rook = Rook | ColourOf(move.piece);
        EXPECT_EQ(position.At(MakeSquare(kingSide ? 5 : 3, rank)), rook);
        EXPECT_EQ(position.At(MakeSquare(kingSide ? 7 : 0, rank)), Empty);
    }
}

// Two rows look alike but differ. With a black rook on b8, long castling is allowed, because the
// king passes d1 and c1 and b1 matters to the rook alone. With a knight on b1 it is refused,
// because the rook's path must be empty as well.
INSTANTIATE_TEST_SUITE_P(
    Table, Castling,
    ::testing::Values(
        CastlingCase{"ShortFree", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", true},
        CastlingCase{"LongFree", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "c1", true},
        CastlingCase{"ThroughAttackedF1", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", false},
        CastlingCase{"IntoAttackedG1", "4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", false},
        CastlingCase{"OutOfCheck", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", false},
        CastlingCase{"LongWithB1Attacked", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "c1", true},
        CastlingCase{"LongThroughAttackedD1", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "c1",
                     false},
        CastlingCase{"LongBlockedB1", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1", "c1", false},
        CastlingCase{"ShortBlockedG1", "4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", "e1", "g1", false},
        CastlingCase{"NoRight", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1", "g1", false},
        CastlingCase{"BlackShort", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8", "g8", true},
        CastlingCase{"BlackLongIntoAttackedC8", "r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1", "e8", "c8",
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CastlingRights, RookCaptureInTheCornerClearsBothSidesRights) {
    GuiPosition position = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // Rxa8+ ends two rights at once: White's long one because the rook has left a1, and Black's
    // long one because the a8 rook is gone. Rights therefore depend on a move's destination as
    // well as on its origin.
    Play(position, {"Rxa8+"});
    EXPECT_EQ(position.CastlingRights(), WhiteShortCastle | BlackShortCastle);
}

TEST(CastlingRights, KingAndRookMovesClearTheirRights) {
    GuiPosition position = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // Rh2 costs White the short right, and Kd8 costs Black both, which leaves White's long right
    // as the single bit.
    Play(position, {"Rh2", "Kd8"});
    EXPECT_EQ(position.CastlingRights(), WhiteLongCastle);
}

// A right set by hand (the set-up dialog writes the state directly) must not
// move a rook that is not there.
TEST(CastlingRights, RightWithoutItsRookAllowsNoCastling) {
    GuiPosition position = FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    position.state |= WhiteShortCastle | WhiteLongCastle;
    GuiMove move;
    EXPECT_FALSE(position.TryMove(E1, G1, 0, move));
    EXPECT_FALSE(position.TryMove(E1, C1, 0, move));
}

TEST(CastlingRights, FromPlacementGrantsOnlyWhereKingAndRookStand) {
    // White's king on f1 rules out both white rights despite rooks on a1 and h1, and Black has a
    // rook on a8 but none on h8.
    GuiPosition position = FromFen("r3k3/8/8/8/8/8/8/R4K1R w - - 0 1");
    position.CastlingFromPlacement();
    EXPECT_EQ(position.CastlingRights(), BlackLongCastle);
}

TEST(Promotion, TryMoveColoursThePieceAndMakeMovePlacesIt) {
    GuiPosition position = FromFen("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    GuiMove move;
    // Queen is passed without a colour and comes back as BlackQueen. The piece field stays the
    // pawn, so the record holds both what leaves a2 and what arrives on a1.
    ASSERT_TRUE(position.TryMove(Sq("a2"), Sq("a1"), Queen, move));
    EXPECT_EQ(move.promotion, BlackQueen);
    EXPECT_EQ(move.piece, BlackPawn);
    position.MakeMove(move);
    EXPECT_EQ(position.At(Sq("a1")), BlackQueen);
    position.UnmakeMove(move);
    EXPECT_EQ(position.At(Sq("a2")), BlackPawn);
    EXPECT_EQ(position.At(Sq("a1")), Empty);
}

// TryMove leaves the promotion question to its callers; a pawn left on the
// last rank must not make later move searches read past the board array.
TEST(Promotion, PawnLeftOnTheLastRankIsHandledSafely) {
    GuiPosition position = FromFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    GuiMove move;
    ASSERT_TRUE(position.TryMove(Sq("a7"), Sq("a8"), 0, move));
    position.MakeMove(move);
    EXPECT_EQ(position.At(Sq("a8")), WhitePawn);
    Play(position, {"Kd7"});
    EXPECT_TRUE(position.LegalTargets(Sq("a8")).empty());
    EXPECT_TRUE(position.HasLegalMove());  // the king still moves
    // The five are d1, d2, e2, f2 and f1 around the king on e1. Black's Kd7 was needed first to
    // give White the move.
    EXPECT_EQ(LegalMoves(position).size(), 5u) << "only the king's moves; the pawn has none";
    EXPECT_FALSE(position.IsValidSetup());
}

TEST(Guards, OffBoardIndicesAreRefusedEverywhere) {
    GuiPosition position;
    position.Reset();
    GuiMove move;
    // A plain range check would not do: 8 is a small index and still no square, since the cell
    // array has gaps that OnBoard filters out. The queries must answer false, an empty list or
    // Empty instead of indexing with the value.
    for (int bad : {-1, -17, 8, 0x7F, 120, 136, 255}) {
        EXPECT_FALSE(position.TryMove(bad, Sq("e4"), 0, move)) << bad;
        EXPECT_FALSE(position.TryMove(Sq("e2"), bad, 0, move)) << bad;
        EXPECT_FALSE(position.CanReach(bad, Sq("e4"))) << bad;
        EXPECT_FALSE(position.CanReach(Sq("d1"), bad)) << bad;
        EXPECT_FALSE(position.IsAttacked(White, bad)) << bad;
        EXPECT_TRUE(position.LegalTargets(bad).empty()) << bad;
        EXPECT_EQ(position.At(bad), Empty) << bad;
    }
}

TEST(Guards, PositionWithoutKingsAnswersWithoutAttackTests) {
    GuiPosition position;  // every cell empty
    // A failed king search yields NoSquare and not 0, because 0 is the index of a1. With no king
    // there is neither a check to report nor a last move that counts as legal.
    EXPECT_EQ(position.KingSquare(White), NoSquare);
    EXPECT_FALSE(position.InCheck());
    EXPECT_FALSE(position.LastMoveLegal());
    EXPECT_FALSE(position.HasLegalMove());
    EXPECT_FALSE(position.IsValidSetup());
}

TEST(Legality, PinnedPieceMayNotLeaveTheLine) {
    GuiPosition position = FromFen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    GuiMove move;
    EXPECT_TRUE(position.TryMove(Sq("e2"), Sq("c3"), 0, move)) << "geometry alone allows it";
    EXPECT_FALSE(position.IsLegalMove(Sq("e2"), Sq("c3")));
    EXPECT_TRUE(position.LegalTargets(Sq("e2")).empty());
    // The pinned pawn case: en passant that would uncover the king on the rank.
    GuiPosition rank = FromFen("8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1");
    // The capture removes both b5 and c5 from the fifth rank, which opens the rook on h5 to the
    // king on a5. A pin test that looks at the moving pawn alone would miss it.
    EXPECT_FALSE(rank.IsLegalMove(Sq("b5"), Sq("c6")));
}

struct EndCase {
    const char* fen;
    bool mate;
    bool stalemate;
};

TEST(EndOfGame, MateAndStalemate) {
    const EndCase cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, false},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, true},
        {"7k/8/8/8/8/8/8/R6K b - - 0 1", false, false},
        {"6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", true, false},  // smothered
        {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", false, true},
        {"4k3/4Q3/4K3/8/8/8/8/8 b - - 0 1", true, false},
    };
    for (const EndCase& c : cases) {
        GuiPosition position = FromFen(c.fen);
        EXPECT_EQ(position.IsMate(), c.mate) << c.fen;
        EXPECT_EQ(position.IsStalemate(), c.stalemate) << c.fen;
        EXPECT_EQ(position.HasLegalMove(), !c.mate && !c.stalemate) << c.fen;
    }
}

TEST(EndOfGame, InsufficientMaterial) {
    // The draw is recognised with a single bishop or knight besides the kings. A second minor
    // piece, on either side, makes the answer false, even for two knights, as does a rook or a
    // pawn.
    const std::pair<const char*, bool> cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},     // K v K
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},    // K+N v K
        {"4kb2/8/8/8/8/8/8/4K3 w - - 0 1", true},    // K v K+B
        {"4kb2/8/8/8/8/8/8/4KB2 w - - 0 1", false},  // K+B v K+B
        {"4k3/8/8/8/8/8/8/4KR2 w - - 0 1", false},   // K+R v K
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},  // K+P v K
        {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},  // K+N+N v K
        {"4kn2/8/8/8/8/8/8/4KN2 w - - 0 1", false},  // K+N v K+N
    };
    for (const auto& [fen, expected] : cases)
        EXPECT_EQ(FromFen(fen).InsufficientMaterial(), expected) << fen;
}

TEST(Setup, ExtraPiecesNeedMissingPawns) {
    GuiPosition position;
    position.Reset();
    ASSERT_TRUE(position.IsValidSetup());
    // Extra pieces are weighed against missing pawns. The queen makes one extra with none missing,
    // so it fails; clearing a2 makes it one against one. The knight raises the extras to two, and
    // clearing b2 balances them again.
    position.Put(Sq("d4"), WhiteQueen);  // second queen, all eight pawns
    EXPECT_FALSE(position.IsValidSetup());
    position.Put(Sq("a2"), Empty);  // seven pawns: the queen may have promoted
    EXPECT_TRUE(position.IsValidSetup());
    position.Put(Sq("e4"), WhiteKnight);  // third knight needs another missing pawn
    EXPECT_FALSE(position.IsValidSetup());
    position.Put(Sq("b2"), Empty);
    EXPECT_TRUE(position.IsValidSetup());
}

TEST(Setup, KingsAndPawnRanks) {
    const std::pair<const char*, bool> placements[] = {
        {"4k3/8/8/8/8/8/8/4K3", true},   {"8/8/8/8/8/8/8/4K3", false},  // no black king
        {"4k3/8/8/8/8/8/8/3KK3", false},                                // two white kings
        {"P3k3/8/8/8/8/8/8/4K3", false},                                // pawn on rank 8
        {"4k3/8/8/8/8/8/8/p3K3", false},                                // pawn on rank 1
    };
    for (const auto& [placement, valid] : placements) {
        // The board is filled by hand because ReadFen refuses such placements itself, so
        // IsValidSetup could not be asked about them.
        GuiPosition position;
        position.Reset();
        position.ClearBoard();
        int rank = 7, file = 0;
        for (const char* c = placement; *c; ++c) {
            if (*c == '/') {
                --rank;
                file = 0;
            } else if (*c >= '1' && *c <= '8') {
                file += *c - '0';
            } else {
                // The index of a letter in this string is its piece code: K is 1, Q is 7 and k is
                // 9, so black codes are the white ones plus 8. The characters 0, X and x hold the
                // places of codes with no piece letter.
                const std::string_view letters = "0KPNXBRQxkpnxbrq";
                position.Put(MakeSquare(file++, rank), static_cast<PieceCode>(letters.find(*c)));
            }
        }
        EXPECT_EQ(position.IsValidSetup(), valid) << placement;
    }
}

TEST(PositionKeys, DependOnPlacementSideAndRightsOnly) {
    GuiPosition position;
    const std::uint32_t start = position.SetStartPosition();
    EXPECT_EQ(position.key, start);
    EXPECT_EQ(position.PositionKey(), start);

    // Four knight moves advance the clock and the move number but restore placement, side and
    // rights, so the key must ignore the counters.
    Play(position, {"Nf3", "Nf6", "Ng1", "Ng8"});
    EXPECT_EQ(position.PositionKey(), start) << "same placement, side and rights";

    GuiPosition blackToMove;
    blackToMove.SetStartPosition();
    blackToMove.whiteToMove = 0;
    EXPECT_NE(blackToMove.PositionKey(), start);

    for (std::uint32_t right :
         {WhiteShortCastle, WhiteLongCastle, BlackShortCastle, BlackLongCastle}) {
        GuiPosition fewerRights;
        fewerRights.SetStartPosition();
        fewerRights.state &= ~right;
        EXPECT_NE(fewerRights.PositionKey(), start) << right;
    }

    // The en-passant target is not part of the key.
    GuiPosition withTarget = FromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    GuiPosition without = FromFen("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    // If the reader had dropped the d6 target, the equality below would hold trivially; this makes
    // sure the two positions really differ.
    ASSERT_NE(withTarget.EnPassantSquare(), without.EnPassantSquare());
    EXPECT_EQ(withTarget.PositionKey(), without.PositionKey());

    // Different placements reached from the start differ.
    GuiPosition afterE4;
    afterE4.Reset();
    Play(afterE4, {"e4", "e5"});
    GuiPosition afterD4;
    afterD4.Reset();
    Play(afterD4, {"d4", "d5"});
    EXPECT_NE(afterE4.PositionKey(), afterD4.PositionKey());
    EXPECT_NE(afterE4.PositionKey(), start);
}

TEST(Targets, LegalTargetsOfStartPieces) {
    GuiPosition position;
    position.Reset();
    // Vectors compare in order, so this also fixes the order of the targets: e3 before e4, f3
    // before h3.
    EXPECT_EQ(position.LegalTargets(Sq("e2")), (std::vector<Square>{Sq("e3"), Sq("e4")}));
    EXPECT_EQ(position.LegalTargets(Sq("g1")), (std::vector<Square>{Sq("f3"), Sq("h3")}));
    EXPECT_TRUE(position.LegalTargets(Sq("e7")).empty()) << "not the side to move";
    EXPECT_TRUE(position.LegalTargets(Sq("e4")).empty()) << "empty square";
    EXPECT_TRUE(position.LegalTargets(Sq("d1")).empty());
}

TEST(NullMove, PassesTheTurnAndIsTakenBack) {
    GuiPosition position;
    position.Reset();
    Play(position, {"e4", "a6", "e5", "d5"});
    const GuiPosition before = position;
    ASSERT_NE(position.EnPassantSquare(), 0);

    position.MakeMove(NullMove());
    // A pass clears the d6 target, adds one to the clock and advances the move number after
    // Black's turn: 0 3 becomes 1 3, then 2 4.
    EXPECT_EQ(WriteFen(position), "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 1 3");
    position.MakeMove(NullMove());
    EXPECT_EQ(WriteFen(position), "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 2 4");
    // NullMove() is built afresh here and knows nothing of d6, so the lost target has to come back
    // from what the position itself kept when the pass was made.
    position.UnmakeMove(NullMove());
    position.UnmakeMove(NullMove());
    EXPECT_EQ(position.squares, before.squares);
    EXPECT_EQ(position.state, before.state);
    EXPECT_EQ(position.whiteToMove, before.whiteToMove);
    EXPECT_EQ(WriteFen(position), WriteFen(before));

    EXPECT_EQ(WriteSan(position, NullMove(), EnglishPieceLetters()), "--");
    EXPECT_EQ(CoordinateText(NullMove()), "0000");
    for (const char* text : {"--", "Z0", "0000", "@@@@", "Z0+"}) {
        EXPECT_TRUE(IsNullMoveText(text)) << text;
        GuiMove move;
        EXPECT_FALSE(ReadMoveText(position, text, move)) << "a pass is no legal move: " << text;
    }
    EXPECT_FALSE(IsNullMoveText("-"));
    EXPECT_FALSE(IsNullMoveText("e4"));
}

TEST(Counters, HalfmoveClockAndMoveNumberFollowTheMoves) {
    GuiPosition position;
    position.Reset();
    Play(position, {"Nf3"});
    EXPECT_EQ(position.HalfmoveClock(), 1);
    EXPECT_EQ(position.FullmoveNumber(), 1);
    Play(position, {"Nf6"});
    EXPECT_EQ(position.HalfmoveClock(), 2);
    EXPECT_EQ(position.FullmoveNumber(), 2);
    // e4 resets the clock as a pawn move and Nxe4 as a capture; if captures did not count, it
    // would read 1 here.
    Play(position, {"e4", "Nxe4"});
    EXPECT_EQ(position.HalfmoveClock(), 0);
    EXPECT_EQ(position.FullmoveNumber(), 3);
}

}  // namespace
}  // namespace velmora::chess::testing
