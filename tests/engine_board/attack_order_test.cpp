// The order of the attackers inside an attack-table entry decides the order
// in which moves are generated, so the incremental upkeep must keep exactly
// the order its rule gives, not just the right set (the consistency test
// checks the sets). A plain model of the rule, with square-by-square walks
// and no log, runs beside make and unmake on random move sequences from the
// test positions, and the two tables are compared entry by entry, squares in
// order, after every step.
//
// The rule: appending puts an attacker last; erasing moves the last attacker
// into the gap. A board move erases the mover's attacks and the captured
// piece's, extends the lines of the sliders that attacked the from square,
// appends the placed piece's attacks and (without a capture) cuts back the
// lines through the to square. Its undo applies the inverse updates in
// reverse order, which does not restore the earlier order.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board_fixture.h"

namespace {

struct ModelEntry {
    std::vector<uint8_t> squares;
    uint32_t sliders = 0;
};

class OrderModel {
  public:
    // Starts from the context's table as PrepareContext built it.
    explicit OrderModel(const SearchContext& ctx) {
        for (int s = 0; s < kBoardBytes; ++s) board_[s] = ctx.board[s];
        for (int colour = 0; colour < 2; ++colour)
            for (Square s = 1; s <= 64; ++s) {
                const AttackEntry& e = ctx.attackTable[colour][s];
                entry_[colour][s].squares.assign(e.squares, e.squares + e.attackers);
                entry_[colour][s].sliders = e.sliderAttackers;
            }
    }

    // Make's board moves: what MakeMove(m) does, legal or not (`made` is its answer).
    void Make(Move m, bool made) {
        if (IsNullMove(m)) return;
        if (IsCastling(m)) {
            if (!made) return;  // refused before anything moved
            DoBoard(BoardMove(m));
            DoBoard(RookMove(m));
            return;
        }
        if (IsEnPassant(m)) {
            const Move take = EnPassantTake(m), step = EnPassantStep(m);
            DoBoard(BoardMove(take));
            DoBoard(BoardMove(step));
            if (!made) {
                UndoBoard(BoardMove(step));
                UndoBoard(BoardMove(take));
            }
            return;
        }
        DoBoard(BoardMove(m));
        if (!made) UndoBoard(BoardMove(m));
    }

    void Unmake(Move m) {
        if (IsNullMove(m)) return;
        if (IsCastling(m)) {
            UndoBoard(RookMove(m));
            UndoBoard(BoardMove(m));
        } else if (IsEnPassant(m)) {
            UndoBoard(BoardMove(EnPassantStep(m)));
            UndoBoard(BoardMove(EnPassantTake(m)));
        } else {
            UndoBoard(BoardMove(m));
        }
    }

    // Entry by entry, squares in order; false with a message on the first difference.
    ::testing::AssertionResult Matches(const SearchContext& ctx) const {
        for (int colour = 0; colour < 2; ++colour)
            for (Square s = 1; s <= 64; ++s) {
                const AttackEntry& e = ctx.attackTable[colour][s];
                const ModelEntry& m = entry_[colour][s];
                std::vector<uint8_t> got(e.squares,
                                         e.squares + std::min<uint32_t>(e.attackers, 16));
                if (got != m.squares || e.sliderAttackers != m.sliders)
                    return ::testing::AssertionFailure()
                           << "colour " << colour << " square " << kSquareNames[s] << ": table "
                           << Squares(got) << " (" << e.sliderAttackers << " sliders), model "
                           << Squares(m.squares) << " (" << m.sliders << " sliders)";
            }
        return ::testing::AssertionSuccess();
    }

    bool Failed() const { return failed_; }

  private:
    struct Step {
        Square from, to;
        int piece, captured, promotion;
    };

    static Step BoardMove(Move m) {
        return {MoveFrom(m), MoveTo(m), MovePiece(m), MoveCaptured(m), MovePromotion(m)};
    }
    static Square CapturedOn(Move m) {
        return MoverColour(m) == kWhite ? MoveTo(m) - 8 : MoveTo(m) + 8;
    }
    static Move EnPassantTake(Move m) {
        return MakeMoveWord(MoveFrom(m), CapturedOn(m), MovePiece(m), MoveCaptured(m));
    }
    static Move EnPassantStep(Move m) {
        return MakeMoveWord(CapturedOn(m), MoveTo(m), MovePiece(m));
    }
    static Step RookMove(Move king) {
        const Square t = MoveTo(king);
        const bool shortSide = FileOf(t) == 7;
        const Square from = shortSide ? t + 1 : t - 2, to = shortSide ? t - 1 : t + 1;
        return {from, to, PieceOf(MoverColour(king), kRook), 0, 0};
    }

    static std::string Squares(const std::vector<uint8_t>& v) {
        std::string out = "[";
        for (uint8_t s : v) out += std::string(s >= 1 && s <= 64 ? kSquareNames[s] : "??") + " ";
        return out + "]";
    }

    // The square one step from s in file/rank direction (df, dr), or 0 off the board.
    static Square Offset(Square s, int df, int dr) {
        const int file = FileOf(s) + df, rank = RankOf(s) + dr;
        return file >= 1 && file <= 8 && rank >= 1 && rank <= 8 ? SquareAt(file, rank) : 0;
    }

    // Squares a piece of that code on s attacks on the model's board.
    std::vector<Square> Targets(int code, Square s) const {
        static const int kKingSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                             {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
        static const int kKnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                               {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        std::vector<Square> out;
        const int kind = KindOf(code);
        if (kind == kPawn) {
            const int dr = ColourOf(code) == kWhite ? 1 : -1;
            for (int df : {-1, 1})
                if (Square t = Offset(s, df, dr)) out.push_back(t);
        } else if (kind == kKing || kind == kKnight) {
            for (const auto& d : kind == kKing ? kKingSteps : kKnightSteps)
                if (Square t = Offset(s, d[0], d[1])) out.push_back(t);
        } else {
            for (const auto& d : kKingSteps) {
                const bool diagonal = d[0] != 0 && d[1] != 0;
                if (kind == kBishop && !diagonal) continue;
                if (kind == kRook && diagonal) continue;
                Walk(s, d[0], d[1], out);
            }
        }
        return out;
    }

    // From s (excluded) in direction (df, dr) up to and including the first
    // occupied square.
    void Walk(Square s, int df, int dr, std::vector<Square>& out) const {
        for (Square t = Offset(s, df, dr); t; t = Offset(t, df, dr)) {
            out.push_back(t);
            if (board_[t]) break;
        }
    }

    // The line of the slider on a beyond v (a attacks v).
    std::vector<Square> Beyond(Square a, Square v) const {
        const int df = FileOf(v) - FileOf(a), dr = RankOf(v) - RankOf(a);
        std::vector<Square> out;
        Walk(v, (df > 0) - (df < 0), (dr > 0) - (dr < 0), out);
        return out;
    }

    void Append(int colour, Square t, Square a, bool slider) {
        ModelEntry& e = entry_[colour][t];
        e.squares.push_back(static_cast<uint8_t>(a));
        e.sliders += slider;
    }

    void Erase(int colour, Square t, Square a, bool slider) {
        ModelEntry& e = entry_[colour][t];
        auto it = std::find(e.squares.begin(), e.squares.end(), a);
        if (it == e.squares.end()) {
            ADD_FAILURE() << "model: " << kSquareNames[a] << " does not attack " << kSquareNames[t];
            failed_ = true;
            return;
        }
        *it = e.squares.back();
        e.squares.pop_back();
        e.sliders -= slider;
    }

    // Every slider of either side that attacks v gets its line beyond v
    // appended (open) or erased (close).
    void Lines(Square v, bool open) {
        for (int colour = 0; colour < 2; ++colour) {
            const std::vector<uint8_t> attackers = entry_[colour][v].squares;
            for (Square a : attackers) {
                if (!IsSlider(board_[a])) continue;
                for (Square x : Beyond(a, v))
                    open ? Append(colour, x, a, true) : Erase(colour, x, a, true);
            }
        }
    }

    void DoBoard(const Step& m) {
        const int side = ColourOf(m.piece), placed = m.promotion ? m.promotion : m.piece;
        for (Square x : Targets(m.piece, m.from)) Erase(side, x, m.from, IsSlider(m.piece));
        if (m.captured)
            for (Square x : Targets(m.captured, m.to))
                Erase(side ^ 1, x, m.to, IsSlider(m.captured));
        Lines(m.from, true);
        board_[m.from] = 0;
        board_[m.to] = static_cast<uint8_t>(placed);
        for (Square x : Targets(placed, m.to)) Append(side, x, m.to, IsSlider(placed));
        if (!m.captured) Lines(m.to, false);
    }

    void UndoBoard(const Step& m) {
        const int side = ColourOf(m.piece), placed = m.promotion ? m.promotion : m.piece;
        if (!m.captured) Lines(m.to, true);
        for (Square x : Targets(placed, m.to)) Erase(side, x, m.to, IsSlider(placed));
        board_[m.to] = static_cast<uint8_t>(m.captured);
        board_[m.from] = static_cast<uint8_t>(m.piece);
        Lines(m.from, false);
        if (m.captured)
            for (Square x : Targets(m.captured, m.to))
                Append(side ^ 1, x, m.to, IsSlider(m.captured));
        for (Square x : Targets(m.piece, m.from)) Append(side, x, m.from, IsSlider(m.piece));
    }

    uint8_t board_[kBoardBytes];
    ModelEntry entry_[2][kBoardBytes];
    bool failed_ = false;
};

// The generator's moves for the ply, legal or not (make sorts them out), as
// the search tries them.
std::vector<Move> PseudoLegalMoves(SearchContext& ctx, PlyRecord* ply) {
    ply->hashMove = 0;
    RestartPly(ply);
    GenerateMoves(ctx, ply, kGenAll, 1);
    std::vector<Move> out;
    for (MoveListEntry* e = ply->captureList; e < ply->captureEnd; ++e) out.push_back(e->move);
    for (MoveListEntry* e = ply->quietList; e < ply->quietEnd; ++e) out.push_back(e->move);
    RestartPly(ply);
    return out;
}

std::vector<std::string> TestPositions() {
    std::vector<std::string> fens;
    for (const char* name : {"bratko-kopec.epd", "wac.epd"}) {
        std::ifstream in(std::string(VELMORA_DATA) + "/epd/" + name);
        EXPECT_TRUE(in) << name;
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string placement, side, castling, ep;
            if (fields >> placement >> side >> castling >> ep)
                fens.push_back(placement + " " + side + " " + castling + " " + ep + " 0 1");
        }
    }
    for (const PerftLine& line : ReadPerftSuite()) fens.push_back(line.fen);
    return fens;
}

// Random walk: at every node a few siblings are made and unmade (some of them
// illegal, some null moves), then one legal move is followed deeper; the
// tables are compared after every make and unmake.
class Walker {
  public:
    Walker(SearchContext& ctx, OrderModel& model, std::mt19937& random)
        : ctx_(ctx), model_(model), random_(random) {}

    void Walk(PlyRecord* ply, int depth, const std::string& path) {
        if (depth == 0 || ::testing::Test::HasFailure()) return;
        std::vector<Move> moves = PseudoLegalMoves(ctx_, ply);
        if (moves.empty()) return;
        std::shuffle(moves.begin(), moves.end(), random_);
        if (random_() % 4 == 0 && !(ply->flags & kInCheck)) moves.insert(moves.begin(), kNullMove);
        const size_t tries = std::min<size_t>(moves.size(), 6);
        int descended = 0;
        for (size_t i = 0; i < tries && !::testing::Test::HasFailure(); ++i) {
            const Move m = moves[i];
            ply->currentMove = m;
            PlyRecord* child = MakeMove(ctx_, ply);
            model_.Make(m, child != nullptr);
            const std::string here = path + " " + (IsNullMove(m) ? "null" : Text(m));
            ASSERT_TRUE(model_.Matches(ctx_))
                << "after make" << here << (child ? "" : " (refused)");
            if (!child) continue;
            ++checked_;
            if (descended++ == 0) Walk(child, depth - 1, here);
            UnmakeMove(ctx_, ply);
            model_.Unmake(m);
            ASSERT_TRUE(model_.Matches(ctx_)) << "after unmake" << here;
        }
    }

    int Checked() const { return checked_; }

  private:
    SearchContext& ctx_;
    OrderModel& model_;
    std::mt19937& random_;
    int checked_ = 0;
};

// Random walks from the position, the model checked after every make and
// unmake; the number of checks made, or -1 when the model disagreed.
int WalkAndCompare(const std::string& fen, std::mt19937& random, int walks, int depth) {
    SCOPED_TRACE(fen);
    BoardFixture f;
    PlyRecord* root = f.Load(fen);
    OrderModel model(*f.ctx);
    Walker walker(*f.ctx, model, random);
    for (int walk = 0; walk < walks && !::testing::Test::HasFailure(); ++walk)
        walker.Walk(root, depth, "");
    EXPECT_FALSE(model.Failed());
    return model.Failed() || ::testing::Test::HasFailure() ? -1 : walker.Checked();
}

}  // namespace

TEST(AttackOrder, MakeAndUnmakeKeepTheOrderTheRuleGives) {
    std::mt19937 random(20240611);
    int positions = 0, checked = 0;
    for (const std::string& fen : TestPositions()) {
        const int n = WalkAndCompare(fen, random, 3, 10);
        if (n < 0) return;
        ++positions;
        checked += n;
    }
    EXPECT_GT(positions, 300);
    EXPECT_GT(checked, 20000);
}

// Fixed lines through the cases where several updates meet in one entry:
// castling next to a rook's open line, en passant uncovering a rank, a
// promotion capture that closes and opens diagonals, and a pinned piece's
// refused move.
TEST(AttackOrder, CastlingEnPassantPromotionAndRefusedMoves) {
    const char* fens[] = {
        "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
        "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "4k3/8/8/8/1b6/8/3N4/4K2R w K - 0 1",
    };
    std::mt19937 random(7);
    for (const char* fen : fens) EXPECT_GT(WalkAndCompare(fen, random, 40, 6), 100) << fen;
}
