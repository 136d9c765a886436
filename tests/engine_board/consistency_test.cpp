// Walks the reference positions and, after every make and every unmake,
// compares all incrementally kept data with a rebuild from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/values.h"
#include "board_fixture.h"

namespace {

// Distinct piece-square values so that the incremental score is checked too.
struct NumberedPst {
    int32_t values[16 * kBoardBytes];
    NumberedPst() {
        for (int i = 0; i < 16 * kBoardBytes; ++i) values[i] = (i * 37) % 101 - 50;
        activePieceSquareTable = values;
    }
    ~NumberedPst() { activePieceSquareTable = kZeroPieceSquareTable; }
};

// The attackers as a set of squares (the incremental order differs from a
// rebuild's); with the count it also catches a square listed twice.
uint64_t Attackers(const AttackEntry& e) {
    uint64_t set = 0;
    for (uint32_t i = 0; i < e.attackers && i < kMaxAttackers; ++i)
        set |= 1ull << (e.squares[i] - 1);
    return set;
}

class Checker {
  public:
    explicit Checker(SearchContext& ctx) : ctx_(ctx) {}

    // Compares ctx (reached at ply p) with a context rebuilt from its board.
    void Compare(const PlyRecord* p, const char* where) {
        SCOPED_TRACE(where);
        ASSERT_EQ(ctx_.board[0], kOffBoard);
        PrepareContext(*fresh_, ctx_.board);
        const PlyRecord* ref = InitRootPly(*fresh_, p->side, p->flags);

        ASSERT_EQ(std::memcmp(ctx_.pieceCount, fresh_->pieceCount, sizeof ctx_.pieceCount), 0);
        // The bit sets of the squares (entry 0 of the per-code sets is unused).
        ASSERT_EQ(ctx_.occupied, fresh_->occupied);
        for (int code = 1; code < 16; ++code)
            ASSERT_EQ(ctx_.pieceBits[code], fresh_->pieceBits[code]) << "code " << code;
        for (int colour = 0; colour < 2; ++colour) {
            for (Square s = 1; s <= 64; ++s) {
                const AttackEntry& a = ctx_.attackTable[colour][s];
                const AttackEntry& b = fresh_->attackTable[colour][s];
                // Plain comparisons first: the assertion macros are costly in
                // instrumented builds and this runs for every square of every node.
                if (a.attackers == b.attackers && a.sliderAttackers == b.sliderAttackers &&
                    Attackers(a) == Attackers(b))
                    continue;
                ASSERT_EQ(a.attackers, b.attackers) << "colour " << colour << " square " << s;
                ASSERT_EQ(a.sliderAttackers, b.sliderAttackers)
                    << "colour " << colour << " square " << s;
                ASSERT_EQ(Attackers(a), Attackers(b)) << "colour " << colour << " square " << s;
            }
            // Piece list: king first, every piece of the side exactly once.
            const uint8_t* list = ctx_.pieceList[colour];
            ASSERT_EQ(ctx_.board[list[0]], PieceOf(colour, kKing));
            bool seen[kBoardBytes] = {};
            int listed = 0, occupied = 0;
            for (const uint8_t* b = list; *b; ++b) {
                ASSERT_LE(b - list, 16);
                if (*b == kCapturedSquare) continue;
                ASSERT_TRUE(*b <= 64 && !seen[*b]) << int(*b);
                ASSERT_TRUE(ctx_.board[*b] && ColourOf(ctx_.board[*b]) == colour) << int(*b);
                seen[*b] = true;
                ++listed;
            }
            for (Square s = 1; s <= 64; ++s)
                occupied += ctx_.board[s] && ColourOf(ctx_.board[s]) == colour;
            ASSERT_EQ(listed, occupied);
        }
        for (Square s = 1; s <= 64; ++s) {
            const bool right = ctx_.board[s] ? ctx_.squareEntry[s] && *ctx_.squareEntry[s] == s
                                             : ctx_.squareEntry[s] == nullptr;
            ASSERT_TRUE(right) << "square entry of " << s;
        }
        // Type lists: every piece of the code listed once; other entries captured.
        for (int code : {3, 5, 6, 7, 11, 13, 14, 15}) {
            const TypeList* t = ctx_.typeList[code];
            ASSERT_NE(t, nullptr);
            ASSERT_LE(t->count, static_cast<uint32_t>(kMaxTypeListPieces));
            int live = 0;
            for (uint32_t i = 0; i < t->count; ++i) {
                uint8_t s = *t->pieces[i];
                if (s == kCapturedSquare) continue;
                ASSERT_EQ(ctx_.board[s], code) << "type list of " << code;
                ++live;
            }
            ASSERT_EQ(live, ctx_.pieceCount[code]) << "type list of " << code;
        }
        ASSERT_EQ(p->key, ref->key);
        ASSERT_EQ(p->lock, ref->lock);
        ASSERT_EQ(p->pawnKey, ref->pawnKey);
        ASSERT_EQ(p->pawnLock, ref->pawnLock);
        ASSERT_EQ(p->flags & kInCheck, ref->flags & kInCheck);
        ASSERT_EQ(p->material[0], ref->material[0]);
        ASSERT_EQ(p->material[1], ref->material[1]);
        ASSERT_EQ(p->phase[0], ref->phase[0]);
        ASSERT_EQ(p->phase[1], ref->phase[1]);
        ASSERT_EQ(p->signature[0], ref->signature[0]);
        ASSERT_EQ(p->signature[1], ref->signature[1]);
        ASSERT_EQ(p->pieceCount, ref->pieceCount);
        ASSERT_EQ(p->pstScore, ref->pstScore);
        ASSERT_EQ(*ctx_.keyStackTop, p->lock);
    }

    uint64_t Walk(PlyRecord* p, int depth) {
        if (depth == 0 || ::testing::Test::HasFailure()) return 1;
        uint8_t before[kBoardBytes];
        std::memcpy(before, ctx_.board, kBoardBytes);
        uint32_t* const stackTop = ctx_.keyStackTop;
        uint8_t** const removedTop = ctx_.removedTop;
        AttackLogRecord* const logTop = ctx_.attackLogTop;

        Move moves[256];
        const int n = GenerateLegalMoves(ctx_, p, moves, 256);
        uint64_t nodes = 0;
        for (int i = 0; i < n && !::testing::Test::HasFailure(); ++i) {
            p->currentMove = moves[i];
            PlyRecord* child = MakeMove(ctx_, p);
            if (!child) {
                ADD_FAILURE() << "legal move refused: " << Text(moves[i]);
                return nodes;
            }
            Compare(child, ("after make " + Text(moves[i])).c_str());
            nodes += Walk(child, depth - 1);
            UnmakeMove(ctx_, p);
            EXPECT_EQ(std::memcmp(before, ctx_.board, kBoardBytes), 0) << Text(moves[i]);
            EXPECT_EQ(ctx_.keyStackTop, stackTop);
            EXPECT_EQ(ctx_.removedTop, removedTop);
            EXPECT_EQ(ctx_.attackLogTop, logTop);  // unmake took back what make logged
            Compare(p, ("after unmake " + Text(moves[i])).c_str());
        }
        return nodes;
    }

  private:
    SearchContext& ctx_;
    std::unique_ptr<SearchContext> fresh_ = std::make_unique<SearchContext>();
};

}  // namespace

class SuiteWalk : public ::testing::TestWithParam<int> {};

TEST_P(SuiteWalk, IncrementalStateEqualsRebuildAfterEveryMakeAndUnmake) {
    NumberedPst pst;
    auto lines = ReadPerftSuite();
    ASSERT_LT(static_cast<size_t>(GetParam()), lines.size());
    const PerftLine& line = lines[GetParam()];
    BoardFixture f;
    PlyRecord* root = f.Load(line.fen);
    Checker checker(*f.ctx);
    EXPECT_EQ(checker.Walk(root, 3), line.counts[2]);
}

INSTANTIATE_TEST_SUITE_P(Consistency, SuiteWalk, ::testing::Range(0, 6));

// Positions rich in promotions, en passant and castling rights.
TEST(Consistency, PromotionsCapturesAndEnPassantKeepListsExact) {
    NumberedPst pst;
    const char* fens[] = {
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
        "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        BoardFixture f;
        PlyRecord* root = f.Load(fen);
        Checker checker(*f.ctx);
        EXPECT_GT(checker.Walk(root, 3), 0u);
        if (HasFailure()) return;
    }
}

TEST(Consistency, NullMoveKeepsKeysAndFlipsScore) {
    NumberedPst pst;
    BoardFixture f;
    PlyRecord* root =
        f.Load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    // An en-passant square must not survive the null move.
    root->flags |= 20;
    root->currentMove = kNullMove;
    PlyRecord* child = MakeMove(*f.ctx, root);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->key, root->key);
    EXPECT_EQ(child->lock, root->lock);
    EXPECT_EQ(child->flags, root->flags & kAllCastling);
    EXPECT_EQ(child->pstScore, -root->pstScore);
    EXPECT_EQ(child->repetitionBase, f.ctx->keyStackTop);
    UnmakeMove(*f.ctx, root);
    EXPECT_EQ(f.ctx->keyStackTop, f.ctx->keyStack);
}

// A zero word would make a piece invisible to the keys; equal words would let
// two different placements share a key.
TEST(Keys, TablesZeroOnlyOffBoardAndWordsDistinct) {
    std::set<uint32_t> seen1, seen2;
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(Z1[row * kBoardBytes], 0u);
        EXPECT_EQ(Z2[row * kBoardBytes], 0u);
        for (Square s = 1; s <= 64; ++s) {
            EXPECT_NE(Z1[row * kBoardBytes + s], 0u);
            EXPECT_NE(Z2[row * kBoardBytes + s], 0u);
            seen1.insert(Z1[row * kBoardBytes + s]);
            seen2.insert(Z2[row * kBoardBytes + s]);
        }
    }
    EXPECT_EQ(seen1.size(), 16u * 64u);
    EXPECT_EQ(seen2.size(), 16u * 64u);
    // The pawn lock starts from 1, so a position without pawns has lock 1.
    BoardFixture f;
    f.Load("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(f.root->pawnKey, 0u);
    EXPECT_EQ(f.root->pawnLock, 1u);
    EXPECT_EQ(f.root->key, Z1[kWhiteKing * kBoardBytes + kE1] ^ Z1[kBlackKing * kBoardBytes + kE8]);
    EXPECT_EQ(f.root->lock,
              Z2[kWhiteKing * kBoardBytes + kE1] ^ Z2[kBlackKing * kBoardBytes + kE8]);
}

// The undo that takes the keys back too must restore every word, for
// promotions and captures as well as quiet moves (make keeps the earlier keys
// in the record and never needs it).
TEST(Keys, UndoBoardMoveWithKeysRestoresAllFourWords) {
    BoardFixture f;
    f.Load("r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1");
    int moves = 0, pawnKeyChanges = 0;
    for (const std::string& text : f.LegalTexts()) {
        const Move m = f.Legal(text);
        if (IsCastling(m) || IsEnPassant(m)) continue;  // two board moves each
        const uint32_t before[4] = {f.root->key, f.root->lock, f.root->pawnKey, f.root->pawnLock};
        uint32_t keys[4] = {before[0], before[1], before[2], before[3]};
        DoBoardMove(*f.ctx, m, keys);
        EXPECT_NE(keys[0], before[0]) << text;
        pawnKeyChanges += keys[2] != before[2];
        UndoBoardMove(*f.ctx, m, keys);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(keys[i], before[i]) << text << " word " << i;
        ++moves;
    }
    EXPECT_GT(moves, 20);
    EXPECT_GT(pawnKeyChanges, 4);  // promotions, pawn captures and pushes were among them
}
