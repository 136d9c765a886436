// Generation, capture scores, pickers and the legality test of make on small
// positions that show each rule.
#include "board/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board_fixture.h"

namespace {

std::vector<std::string> ListTexts(const MoveListEntry* begin, const MoveListEntry* end) {
    std::vector<std::string> out;
    for (const MoveListEntry* e = begin; e < end; ++e) out.push_back(Text(e->move));
    std::sort(out.begin(), out.end());
    return out;
}

// The move of the capture list with that text (generation of captures only).
Move FindCapture(BoardFixture& f, const std::string& text) {
    RestartPly(f.root);
    GenerateMoves(*f.ctx, f.root, kGenAll, 1);
    for (MoveListEntry* e = f.root->captureList; e < f.root->captureEnd; ++e)
        if (Text(e->move) == text) return e->move;
    return 0;
}

}  // namespace

TEST(CaptureScore, Table) {
    struct Case {
        const char* fen;
        const char* move;
        int32_t score;
    };
    const Case cases[] = {
        // Undefended pieces score their full value.
        {"4k3/8/8/3r4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 541},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},
        // Queen takes a pawn defended by a pawn, nothing else covers d5: 100 - 1055.
        {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", -955},
        // A second own attacker on d5: 100 - 1055 + 100.
        {"4k3/8/2p5/3p4/4P3/8/3Q4/4K3 w - - 0 1", "d2d5", -855},
        // A rook behind the queen on the d-file supports by x-ray: the same -855.
        {"4k3/8/2p5/3p4/8/8/3Q4/3RK3 w - - 0 1", "d2d5", -855},
        // Winning capture of a rook defended by a pawn: V - M = 541 - 325.
        {"4k3/8/2p5/3r4/8/4N3/8/4K3 w - - 0 1", "e3d5", 216},
        // Single defender worth at least the mover, with support: V.
        {"3rk3/8/8/3b4/2P5/8/6B1/4K3 w - - 0 1", "g2d5", 325},
        // Several defenders, supported: lowest defender 100, M = 325 > D + V = 200.
        {"4k3/8/2p1p3/3p4/8/4N3/6B1/4K3 w - - 0 1", "e3d5", 100 - 325 + 100},
        // Promotion onto an undefended square: queen value.
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", 1055 - 100},
        // Promotion onto a square the king covers, unsupported: -M - 1.
        {"8/4Pk2/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", -101},
        // Supported by a rook behind on the file: count 1, no capture: -(M / 16).
        {"8/4Pk2/8/8/8/8/8/4RK2 w - - 0 1", "e7e8q", -(100 / 16)},
        // En passant of an undefended pawn.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    };
    for (const auto& c : cases) {
        BoardFixture f;
        f.Load(c.fen);
        Move m = FindCapture(f, c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        EXPECT_EQ(CaptureScore(*f.ctx, m), c.score) << c.fen << " " << c.move;
    }
}

TEST(Legality, CastlingNeedsEmptyAndSafeSquares) {
    struct Case {
        const char* fen;
        const char* move;
        bool legal;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", "e1g1", false},   // f1 occupied
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1c1", false},   // b1 occupied
        {"4k3/8/8/8/2b5/8/8/R3K2R w KQ - 0 1", "e1g1", false},  // f1 attacked by a bishop
        {"4k3/8/8/8/8/8/6n1/R3K2R w KQ - 0 1", "e1c1", false},  // in check from the g2 knight
        {"4k3/8/8/8/8/8/8/Rq2K2R w KQ - 0 1", "e1c1",
         false},  // b1 queen gives check along the rank
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},   // b1 attacked does not matter
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", false},  // c1 attacked
        {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", "e8g8", false},  // g8 attacked
        {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", "e8c8", true},
    };
    for (const auto& c : cases) {
        BoardFixture f;
        f.Load(c.fen);
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        // Generation offers castling whenever the right is there; make decides.
        Move m = ParseMove(c.move, f.board, f.side);
        uint8_t before[kBoardBytes];
        std::copy(f.ctx->board, f.ctx->board + kBoardBytes, before);
        f.root->currentMove = m;
        PlyRecord* child = MakeMove(*f.ctx, f.root);
        EXPECT_EQ(child != nullptr, c.legal);
        if (child) UnmakeMove(*f.ctx, f.root);
        EXPECT_TRUE(std::equal(before, before + kBoardBytes, f.ctx->board));
        EXPECT_EQ(f.Legal(c.move) != 0, c.legal);
    }
}

TEST(Legality, EnPassantThatExposesTheKingIsRefused) {
    BoardFixture f;
    f.Load("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1");
    EXPECT_EQ(f.Legal("e5d6"), 0u);
    f.Load("8/8/8/K2pP3/8/8/8/7k w - d6 0 1");
    EXPECT_NE(f.Legal("e5d6"), 0u);
    // The capture removes a checking pawn.
    f.Load("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
    EXPECT_NE(f.Legal("e4d3"), 0u);
}

TEST(Evasions, DoubleCheckAllowsKingMovesOnly) {
    BoardFixture f;
    // Rook e8 and knight d3 both check the king on e1; the bishop could take d3.
    f.Load("4r2k/8/8/8/8/3n4/8/1B2K3 w - - 0 1");
    RestartPly(f.root);
    GenerateMoves(*f.ctx, f.root, kGenCaptures, 1);
    for (auto lists : {std::make_pair(f.root->captureList, f.root->captureEnd),
                       std::make_pair(f.root->quietList, f.root->quietEnd)})
        for (MoveListEntry* e = lists.first; e < lists.second; ++e)
            EXPECT_EQ(MovePiece(e->move), kWhiteKing);
    EXPECT_EQ(f.LegalTexts(), (std::vector<std::string>{"e1d1", "e1d2", "e1f1"}));
}

TEST(Evasions, KingCapturesCheckerOnlyWhenUndefended) {
    BoardFixture f;
    f.Load("4k3/8/8/8/8/8/4q3/4K3 w - - 0 1");
    EXPECT_NE(f.Legal("e1e2"), 0u);
    f.Load("4k3/4r3/8/8/8/8/4q3/4K3 w - - 0 1");
    RestartPly(f.root);
    GenerateMoves(*f.ctx, f.root, kGenCaptures, 1);
    EXPECT_TRUE(ListTexts(f.root->captureList, f.root->captureEnd).empty());
    EXPECT_TRUE(f.LegalTexts().empty());  // mate
}

TEST(Evasions, KingMayNotRetreatAlongTheCheckingRank) {
    BoardFixture f;
    f.Load("7k/8/8/8/r3K3/8/8/8 w - - 0 1");
    RestartPly(f.root);
    GenerateMoves(*f.ctx, f.root, kGenCaptures, 1);
    auto quiet = ListTexts(f.root->quietList, f.root->quietEnd);
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), "e4f4"), 0);
    EXPECT_EQ(f.LegalTexts(),
              (std::vector<std::string>{"e4d3", "e4d5", "e4e3", "e4e5", "e4f3", "e4f5"}));
}

TEST(Generation, PromotionsFullInMainSearchQueenOnlyInQuiescence) {
    BoardFixture f;
    f.Load("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    RestartPly(f.root);
    GenerateMoves(*f.ctx, f.root, kGenCaptures, 1);
    EXPECT_EQ(ListTexts(f.root->captureList, f.root->captureEnd),
              (std::vector<std::string>{"a7a8b", "a7a8n", "a7a8q", "a7a8r", "a7b8b", "a7b8n",
                                        "a7b8q", "a7b8r"}));
    RestartPly(f.root);
    GenerateMoves(*f.ctx, f.root, kGenCaptures, 0);
    EXPECT_EQ(ListTexts(f.root->captureList, f.root->captureEnd),
              (std::vector<std::string>{"a7a8q", "a7b8q"}));
    // The quiescence picker hands out only those two (no check generation);
    // with the threat flag even the losing a8 promotion counts.
    RestartPly(f.root);
    f.root->threatFlag = 1;
    std::vector<std::string> picked;
    while (Move m = NextQuiescenceMove(*f.ctx, f.root, -1, false)) picked.push_back(Text(m));
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, (std::vector<std::string>{"a7a8q", "a7b8q"}));
}

// Quiet checks: exactly the quiet non-king moves after which the moved piece
// itself attacks the enemy king.
TEST(Generation, QuietChecksMatchBruteForce) {
    // Suite positions (few or no quiet checks) and small ones rich in them:
    // pawn pushes, double steps, knight jumps, slider moves of both kinds.
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "8/8/8/4k3/8/8/3P1P2/R3K1N1 w - - 0 1",
        "4k3/8/8/2N5/8/1B6/8/4K3 w - - 0 1",
        "8/8/3q4/8/8/5k2/4n3/K7 b - - 0 1",
    };
    size_t total = 0;
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        BoardFixture f;
        f.Load(fen);
        const Square enemyKing = KingSquare(*f.ctx, f.side ^ 1);
        RestartPly(f.root);
        GenerateMoves(*f.ctx, f.root, kGenQuiet, 1);
        std::vector<std::string> expected;
        for (MoveListEntry* e = f.root->quietList; e < f.root->quietEnd; ++e) {
            Move m = e->move;
            if (KindOf(MovePiece(m)) == kKing) continue;
            uint32_t keys[4] = {};
            DoBoardMove(*f.ctx, m, keys);
            if (EntryHasAttacker(f.ctx->attackTable[f.side][enemyKing], MoveTo(m)))
                expected.push_back(Text(m));
            UndoBoardMove(*f.ctx, m, keys);
        }
        std::sort(expected.begin(), expected.end());
        RestartPly(f.root);
        GenerateMoves(*f.ctx, f.root, kGenQuietChecks, 0);
        EXPECT_EQ(ListTexts(f.root->quietList, f.root->quietEnd), expected);
        total += expected.size();
    }
    EXPECT_GE(total, 8u);
}

TEST(Pickers, HashMoveFirstKillersBeforeOtherQuietMovesNoDuplicates) {
    BoardFixture f;
    f.Load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Move hash = f.Legal("a2a3");
    const Move killer = f.Legal("g2g3");
    const Move second = f.Legal("e5f7");
    ASSERT_TRUE(hash && killer && second);
    f.ctx->killers[0][0] = killer;
    f.root->hashMove = hash;
    f.root->secondMove = second;
    RestartPly(f.root);
    std::vector<Move> order;
    while (Move m = NextMove(*f.ctx, f.root)) order.push_back(m);
    f.ctx->killers[0][0] = 0;
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], hash);
    EXPECT_EQ(order[1], second);
    std::set<Move> unique(order.begin(), order.end());
    EXPECT_EQ(unique.size(), order.size());
    // Staged generation hands out exactly what generating all moves finds.
    f.root->hashMove = 0;
    RestartPly(f.root);
    GenerateMoves(*f.ctx, f.root, kGenAll, 1);
    std::set<Move> all;
    for (MoveListEntry* e = f.root->captureList; e < f.root->captureEnd; ++e) all.insert(e->move);
    for (MoveListEntry* e = f.root->quietList; e < f.root->quietEnd; ++e) all.insert(e->move);
    EXPECT_EQ(unique, all);
    // The killer comes right after the good captures, before any other quiet move.
    auto killerAt = std::find(order.begin(), order.end(), killer) - order.begin();
    for (long i = 2; i < killerAt; ++i)
        EXPECT_TRUE(MoveCaptured(order[i]) || MovePromotion(order[i])) << Text(order[i]);
    EXPECT_EQ(f.ctx->history[0][HistoryIndex(killer)], 0u);  // the killer boost is undone
}

TEST(Plausibility, Table) {
    BoardFixture f;
    f.Load("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    struct Case {
        Move move;
        bool plausible;
    };
    const Square e5 = SquareAt(5, 5), d6 = SquareAt(4, 6), e6 = SquareAt(5, 6);
    const Case cases[] = {
        {MakeMoveWord(e5, e6, kWhitePawn), true},
        {MakeMoveWord(e5, d6, kWhitePawn, kBlackPawn, 0, kMoveEnPassant), true},
        {MakeMoveWord(e5, e6, kWhitePawn, kBlackPawn, 0, kMoveEnPassant), false},  // wrong square
        {MakeMoveWord(kE1, kG1, kWhiteKing, 0, 0, kMoveCastling), true},
        {MakeMoveWord(kE1, kC1, kWhiteKing, 0, 0, kMoveCastling), true},
        {MakeMoveWord(kA1, kA8, kWhiteRook, kBlackRook), true},
        {MakeMoveWord(kA1, kA8, kWhiteRook), false},               // a8 is not empty
        {MakeMoveWord(kH1, kH8, kWhiteRook, kBlackQueen), false},  // wrong captured piece
        {MakeMoveWord(kB1, SquareAt(3, 3), kWhiteKnight), false},  // no knight there
        {0, false},
        {kNullMove, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveIsPlausible(c.move, f.ctx->board, f.root->flags), c.plausible)
            << Text(c.move);
    // Castling needs the right.
    EXPECT_FALSE(MoveIsPlausible(MakeMoveWord(kE1, kG1, kWhiteKing, 0, 0, kMoveCastling),
                                 f.ctx->board, kWhiteLong));
}

TEST(AttackTests, PieceAttacksSquareAndSameDiagonal) {
    BoardFixture f;
    f.Load("4k3/8/8/8/3p4/8/1B6/R3K3 w - - 0 1");
    const uint8_t* b = f.ctx->board;
    const Square b2 = SquareAt(2, 2), d4 = SquareAt(4, 4), e5 = SquareAt(5, 5);
    EXPECT_TRUE(PieceAttacksSquare(b, kWhiteBishop, b2, d4));
    EXPECT_FALSE(PieceAttacksSquare(b, kWhiteBishop, b2, e5));  // blocked by d4
    EXPECT_TRUE(PieceAttacksSquare(b, kWhiteRook, kA1, kD1));
    EXPECT_FALSE(PieceAttacksSquare(b, kWhiteRook, kA1, kH1));  // blocked by the king
    EXPECT_TRUE(PieceAttacksSquare(b, kBlackPawn, d4, SquareAt(3, 3)));
    EXPECT_FALSE(PieceAttacksSquare(b, kBlackPawn, d4, SquareAt(3, 5)));
    EXPECT_TRUE(PieceAttacksSquare(b, kWhiteKnight, kB1, SquareAt(3, 3)));
    EXPECT_TRUE(SameDiagonal(kA1, kH8));
    EXPECT_FALSE(SameDiagonal(kA1, kB8));
}

TEST(Make, PromotionCaptureKeepsPawnPlaceAndJoinsTypeList) {
    BoardFixture f;
    f.Load("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    const Square b7 = SquareAt(2, 7);
    uint8_t* pawnByte = f.ctx->squareEntry[b7];
    const uint32_t queensBefore = f.ctx->typeList[kWhiteQueen]->count;
    const uint32_t whiteSignature = f.root->signature[kWhite];
    const uint32_t blackSignature = f.root->signature[kBlack];
    f.root->currentMove = f.Legal("b7a8q");
    ASSERT_NE(f.root->currentMove, 0u);
    PlyRecord* child = MakeMove(*f.ctx, f.root);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(f.ctx->squareEntry[kA8], pawnByte);
    EXPECT_EQ(*pawnByte, kA8);
    ASSERT_EQ(f.ctx->typeList[kWhiteQueen]->count, queensBefore + 1);
    EXPECT_EQ(f.ctx->typeList[kWhiteQueen]->pieces[queensBefore], pawnByte);
    EXPECT_EQ(child->signature[kWhite], whiteSignature + 1024 - 1);
    EXPECT_EQ(child->signature[kBlack], blackSignature - 256);
    EXPECT_EQ(child->material[kWhite], f.root->material[kWhite] + 1055 - 100);
    EXPECT_EQ(child->material[kBlack], f.root->material[kBlack] - 541);
    EXPECT_EQ(child->captureMask, 16);
    EXPECT_TRUE(child->flags & kInCheck);
    EXPECT_EQ(child->repetitionBase, f.ctx->keyStackTop);  // irreversible
    UnmakeMove(*f.ctx, f.root);
    EXPECT_EQ(f.ctx->typeList[kWhiteQueen]->count, queensBefore);
    EXPECT_EQ(f.ctx->squareEntry[b7], pawnByte);
    EXPECT_EQ(f.ctx->board[kA8], kBlackRook);
}

TEST(Make, MoveOfTheWrongColourIsRefused) {
    BoardFixture f;
    f.Load("4k3/8/8/8/8/8/4p3/4K3 w - - 0 1");
    f.root->currentMove = MakeMoveWord(SquareAt(5, 2), SquareAt(5, 1), kBlackPawn);
    EXPECT_EQ(MakeMove(*f.ctx, f.root), nullptr);
}
