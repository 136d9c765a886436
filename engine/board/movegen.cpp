#include "board/movegen.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/tables.h"
#include "board/values.h"
#include "search/scores.h"

namespace {

// The value of the cheapest piece listed in the entry (INT32_MAX for none).
inline int32_t LowestAttacker(const uint8_t* board, const AttackEntry& e) {
    int32_t d = INT32_MAX;
    for (uint32_t i = 0; i < e.attackers; ++i) {
        int32_t v = kMaterialValue[board[e.squares[i]]];
        if (v < d) d = v;
    }
    return d;
}

// Whether an own slider of the right kind stands first on the line beyond
// `through`, seen from `seen`.
inline bool SliderBehind(const uint8_t* board, int side, Square seen, Square through) {
    const uint8_t* line = boardTables.beyond[through][seen];
    for (; *line; ++line) {
        int code = board[*line];
        if (!code) continue;
        if (ColourOf(code) != side || !IsSlider(code)) return false;
        bool diagonal = SameDiagonal(seen, through);
        int kind = KindOf(code);
        return kind == kQueen || (diagonal ? kind == kBishop : kind == kRook);
    }
    return false;
}

// The capture list's score of a move (see CaptureScore), inlined into the
// generators: it runs for every capture generated.
[[gnu::always_inline]] inline int32_t ScoreCapture(const SearchContext& ctx, Move move) {
    const Square from = MoveFrom(move), to = MoveTo(move);
    const int mover = MovePiece(move), side = ColourOf(mover);
    const int32_t V = kMaterialValue[MoveCaptured(move)];
    const int32_t M = kMaterialValue[mover];
    const Square at = IsEnPassant(move) ? (side == kWhite ? to - 8 : to + 8) : to;
    const AttackEntry& defenders = ctx.attackTable[side ^ 1][at];
    const AttackEntry& supporters = ctx.attackTable[side][at];
    const uint8_t* board = ctx.board;

    if (MovePromotion(move)) {
        const int32_t Q = kMaterialValue[MovePromotion(move)];
        if (!defenders.attackers) return Q + V - M;
        uint32_t count = supporters.attackers + (SliderBehind(board, side, to, from) ? 1 : 0);
        if (count == 0) return -M - 1;
        if (count == 1) return V > 0 ? V - M : -(M / 16);
        return (V - M) / 16;
    }
    if (!defenders.attackers) return V;
    if (supporters.attackers > 1) {
        if (defenders.attackers == 1) {
            int32_t D = kMaterialValue[board[defenders.squares[0]]];
            return D >= M ? V : D - M + V;
        }
        int32_t D = LowestAttacker(board, defenders);
        return M > D + V ? D - M + V : (V - M) / 16;
    }
    if (V >= M || KindOf(mover) == kKnight || !ctx.attackTable[side][from].sliderAttackers)
        return V - M;
    if (SliderBehind(board, side, to, from)) {
        int32_t D = LowestAttacker(board, defenders);
        return M > D + V ? D - M + V : (V - M) / 16;
    }
    return V - M;
}

// Appends to one of the ply's lists; the capture list is scored afterwards.
struct Lists {
    SearchContext& ctx;
    PlyRecord* ply;
    int side;
    bool full;
    const uint32_t* history;

    void Quiet(Move m) {
        MoveListEntry* e = ply->quietEnd++;
        e->move = m;
        e->score = static_cast<int32_t>(history[HistoryIndex(m)]);
    }
    [[gnu::always_inline]] void Capture(Move m) {
        MoveListEntry* e = ply->captureEnd++;
        e->move = m;
        e->score = ScoreCapture(ctx, m);
    }
    // Promotions of a pawn from f to t (capturing c) go to the capture list.
    void Promotions(Square f, Square t, int pawn, int c) {
        const int colourBits = side * kBlackBit;
        Capture(MakeMoveWord(f, t, pawn, c, kQueen + colourBits));
        if (!full) return;
        Capture(MakeMoveWord(f, t, pawn, c, kRook + colourBits));
        Capture(MakeMoveWord(f, t, pawn, c, kKnight + colourBits));
        Capture(MakeMoveWord(f, t, pawn, c, kBishop + colourBits));
    }
};

inline bool IsLastRank(Square s, int side) {
    return side == kWhite ? s > 56 : s < 9;
}
inline bool IsEnemy(int code, int side) {
    return code && code != kOffBoard && ColourOf(code) != side;
}
inline Square Forward(Square s, int side) {
    return side == kWhite ? boardTables.above[s] : boardTables.below[s];
}
inline Square Backward(Square s, int side) {
    return side == kWhite ? boardTables.below[s] : boardTables.above[s];
}
// The rank a pawn double-steps from, and the rank it lands on.
inline bool OnSecondRank(Square s, int side) {
    return RankOf(s) == (side == kWhite ? 2 : 7);
}
inline bool OnDoubleStepTarget(Square s, int side) {
    return RankOf(s) == (side == kWhite ? 4 : 5);
}

// Whether any square of the rank holds the piece code (a zero-byte test on
// the rank's eight board bytes).
inline bool RankHolds(const uint8_t* board, int rank, int code) {
    uint64_t bytes;
    std::memcpy(&bytes, board + SquareAt(1, rank), sizeof bytes);
    const uint64_t x = bytes ^ (0x0101010101010101ull * static_cast<uint8_t>(code));
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

void AddCastling(Lists& out) {
    const uint32_t flags = out.ply->flags;
    if (out.side == kWhite) {
        if (flags & kWhiteShort) out.Quiet(MakeMoveWord(kE1, kG1, kWhiteKing, 0, 0, kMoveCastling));
        if (flags & kWhiteLong) out.Quiet(MakeMoveWord(kE1, kC1, kWhiteKing, 0, 0, kMoveCastling));
    } else {
        if (flags & kBlackShort) out.Quiet(MakeMoveWord(kE8, kG8, kBlackKing, 0, 0, kMoveCastling));
        if (flags & kBlackLong) out.Quiet(MakeMoveWord(kE8, kC8, kBlackKing, 0, 0, kMoveCastling));
    }
}

void AddEnPassant(Lists& out) {
    const Square ep = EnPassantSquare(out.ply->flags);
    if (!ep) return;
    const int pawn = PieceOf(out.side, kPawn);
    const AttackEntry& e = out.ctx.attackTable[out.side][ep];
    for (uint32_t i = 0; i < e.attackers; ++i) {
        Square a = e.squares[i];
        if (out.ctx.board[a] == pawn)
            out.Capture(MakeMoveWord(a, ep, pawn, PieceOf(out.side ^ 1, kPawn), 0, kMoveEnPassant));
    }
}

// Pawn pushes: quiet ones (single not onto the last rank, double steps) and,
// when wanted, pushes onto the last rank as promotions.
[[gnu::always_inline]] inline void AddPawnPushes(Lists& out, Square s, int pawn, bool quiet,
                                                 bool promotions) {
    const uint8_t* board = out.ctx.board;
    Square one = Forward(s, out.side);
    if (!one || board[one]) return;
    if (IsLastRank(one, out.side)) {
        if (promotions) out.Promotions(s, one, pawn, 0);
        return;
    }
    if (!quiet) return;
    out.Quiet(MakeMoveWord(s, one, pawn));
    if (OnSecondRank(s, out.side)) {
        Square two = Forward(one, out.side);
        if (!board[two]) out.Quiet(MakeMoveWord(s, two, pawn, 0, 0, kMoveDoubleStep));
    }
}

// Moves of one piece (not a pawn): quiet ones to the quiet list and, when
// captures is set, captures of enemy pieces to the capture list.
[[gnu::always_inline]] inline void AddPieceMoves(Lists& out, Square s, int code, bool quiet,
                                                 bool captures) {
    const uint8_t* board = out.ctx.board;
    const int row = kPieceRow[code];
    if (!IsSlider(code)) {
        for (const uint8_t* t = boardTables.steps[row][s]; *t; ++t) {
            int target = board[*t];
            if (!target) {
                if (quiet) out.Quiet(MakeMoveWord(s, *t, code));
            } else if (captures && IsEnemy(target, out.side)) {
                out.Capture(MakeMoveWord(s, *t, code, target));
            }
        }
        return;
    }
    const uint8_t* next = boardTables.next[row][s];
    const uint8_t* skip = boardTables.skip[row][s];
    for (int t = next[s]; t;) {
        int target = board[t];
        if (!target) {
            if (quiet) out.Quiet(MakeMoveWord(s, t, code));
            t = next[t];
        } else {
            if (captures && IsEnemy(target, out.side))
                out.Capture(MakeMoveWord(s, t, code, target));
            t = skip[t];
        }
    }
}

[[gnu::always_inline]] inline void GenerateCaptures(Lists& out) {
    SearchContext& ctx = out.ctx;
    const uint8_t* board = ctx.board;
    const int side = out.side;
    const AttackEntry* own = ctx.attackTable[side];
    // Most enemy pieces are not attacked at all. A first pass keeps the
    // attacked ones, in piece-list order, without a branch on each; only
    // those then have their captures generated and scored. The list holds
    // the king and at most 15 more pieces, and zero bytes after the last
    // (PrepareContext fills the rest of the 17 bytes with them; nothing is
    // ever appended), so the pass reads the same 15 places every time. A
    // captured piece and the bytes after the last piece read the entry of
    // square 0, which no piece ever attacks.
    const uint8_t* list = ctx.pieceList[side ^ 1] + 1;
    static_assert(sizeof ctx.whitePieces == 17 && sizeof ctx.blackPieces == 17);
    uint64_t places[2];
    std::memcpy(places, list, sizeof places);
    // Captured pieces to square 0, eight places at a time: a byte of
    // place ^ 99 is zero exactly for a captured piece. Every byte is below
    // 128, so adding 0x7f to each cannot carry into the next.
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    for (uint64_t& p : places) {
        const uint64_t x = p ^ (kOnes * kCapturedSquare);
        const uint64_t nonzero = ((x + ~kHighs) | x) & kHighs;  // 0x80 where x is not zero
        const uint64_t captured = (nonzero ^ kHighs) >> 7;      // 1 where it is
        p &= ~(captured * 0xff);
    }
    uint8_t attacked[16];
    uint8_t* last = attacked;
#pragma GCC unroll 15
    for (int i = 0; i < 15; ++i) {
        const Square target = static_cast<uint8_t>(places[i / 8] >> (8 * (i % 8)));
        *last = static_cast<uint8_t>(target);
        last += own[target].attackers != 0;
    }
    const int count = static_cast<int>(last - attacked);
    const AttackEntry* enemy = ctx.attackTable[side ^ 1];
    for (int k = 0; k < count; ++k) {
        const Square target = attacked[k];
        const int victim = board[target];
        const AttackEntry& e = own[target];
        const uint32_t n = e.attackers;
        if (IsLastRank(target, side)) {
            for (uint32_t i = 0; i < n; ++i) {
                Square a = e.squares[i];
                int code = board[a];
                if (KindOf(code) == kPawn)
                    out.Promotions(a, target, code, victim);
                else
                    out.Capture(MakeMoveWord(a, target, code, victim));
            }
            continue;
        }
        // ScoreCapture for every attacker of one target: the target's value,
        // its defenders and the number of attackers (the entry walked here)
        // are worked out once.
        const AttackEntry& defenders = enemy[target];
        const int32_t V = kMaterialValue[victim];
        const Move base = MakeMoveWord(0, target, 0, victim);
        MoveListEntry* list = out.ply->captureEnd;
        out.ply->captureEnd = list + n;
        auto moveOf = [&](Square a, int code) {
            return base | static_cast<Move>(a) | static_cast<Move>(code) << 22;
        };
        if (defenders.attackers == 0) {
            for (uint32_t i = 0; i < n; ++i) {
                const Square a = e.squares[i];
                list[i].move = moveOf(a, board[a]);
                list[i].score = V;
            }
        } else if (n > 1) {
            if (defenders.attackers == 1) {
                const int32_t D = kMaterialValue[board[defenders.squares[0]]];
                for (uint32_t i = 0; i < n; ++i) {
                    const Square a = e.squares[i];
                    const int code = board[a];
                    const int32_t M = kMaterialValue[code];
                    list[i].move = moveOf(a, code);
                    list[i].score = D >= M ? V : D - M + V;
                }
            } else {
                const int32_t D = LowestAttacker(board, defenders);
                for (uint32_t i = 0; i < n; ++i) {
                    const Square a = e.squares[i];
                    const int code = board[a];
                    const int32_t M = kMaterialValue[code];
                    list[i].move = moveOf(a, code);
                    list[i].score = M > D + V ? D - M + V : (V - M) / 16;
                }
            }
        } else {
            const Square a = e.squares[0];
            const int code = board[a];
            const int32_t M = kMaterialValue[code];
            int32_t score = V - M;
            if (V < M && KindOf(code) != kKnight && own[a].sliderAttackers &&
                SliderBehind(board, side, target, a)) {
                const int32_t D = LowestAttacker(board, defenders);
                score = M > D + V ? D - M + V : (V - M) / 16;
            }
            list[0].move = moveOf(a, code);
            list[0].score = score;
        }
    }
    if (EnPassantSquare(out.ply->flags)) AddEnPassant(out);  // rarely set: no call
    // Only a pawn on its seventh rank can push onto the last one, and mostly
    // there is none: one look at that rank's eight squares decides.
    const int pawn = PieceOf(side, kPawn);
    if (!RankHolds(board, side == kWhite ? 7 : 2, pawn)) return;
    for (const uint8_t* p = ctx.pieceList[side] + 1; *p; ++p) {
        const Square s = *p;
        if (s != kCapturedSquare && board[s] == pawn && IsLastRank(Forward(s, side), side))
            AddPawnPushes(out, s, pawn, false, true);
    }
}

// The rare capture generation after the quiet moves, out of the way of the
// common one.
[[gnu::noinline]] void GenerateLaterCaptures(Lists& out) {
    GenerateCaptures(out);
}

void GenerateQuiet(Lists& out) {
    SearchContext& ctx = out.ctx;
    AddCastling(out);
    const int pawn = PieceOf(out.side, kPawn);
    for (const uint8_t* p = ctx.pieceList[out.side]; *p; ++p) {
        if (*p == kCapturedSquare) continue;
        int code = ctx.board[*p];
        if (code == pawn)
            AddPawnPushes(out, *p, pawn, true, false);
        else
            AddPieceMoves(out, *p, code, true, false);
    }
}

void GenerateAll(Lists& out) {
    SearchContext& ctx = out.ctx;
    const uint8_t* board = ctx.board;
    const int side = out.side;
    AddCastling(out);
    const int pawn = PieceOf(side, kPawn);
    const int captureRow = side == kWhite ? kStepWhitePawn : kStepBlackPawn;
    for (const uint8_t* p = ctx.pieceList[side]; *p; ++p) {
        if (*p == kCapturedSquare) continue;
        const Square s = *p;
        const int code = board[s];
        if (code != pawn) {
            AddPieceMoves(out, s, code, true, true);
            continue;
        }
        for (const uint8_t* t = boardTables.steps[captureRow][s]; *t; ++t) {
            int target = board[*t];
            if (!IsEnemy(target, side)) continue;
            if (IsLastRank(*t, side))
                out.Promotions(s, *t, pawn, target);
            else
                out.Capture(MakeMoveWord(s, *t, pawn, target));
        }
        AddPawnPushes(out, s, pawn, true, true);
    }
    AddEnPassant(out);
}

void GenerateQuietChecks(Lists& out) {
    SearchContext& ctx = out.ctx;
    const uint8_t* board = ctx.board;
    const int side = out.side;
    const Square enemyKing = ctx.pieceList[side ^ 1][0];
    const int pawn = PieceOf(side, kPawn);
    auto checks = [&](int code, Square t) { return PieceAttacksSquare(board, code, t, enemyKing); };
    for (const uint8_t* p = ctx.pieceList[side] + 1; *p; ++p) {
        if (*p == kCapturedSquare) continue;
        const Square s = *p;
        const int code = board[s];
        if (code == pawn) {
            Square one = Forward(s, side);
            if (!one || board[one] || IsLastRank(one, side)) continue;
            if (checks(pawn, one)) out.Quiet(MakeMoveWord(s, one, pawn));
            if (OnSecondRank(s, side)) {
                Square two = Forward(one, side);
                if (!board[two] && checks(pawn, two))
                    out.Quiet(MakeMoveWord(s, two, pawn, 0, 0, kMoveDoubleStep));
            }
            continue;
        }
        const int row = kPieceRow[code];
        if (!IsSlider(code)) {
            for (const uint8_t* t = boardTables.steps[row][s]; *t; ++t)
                if (!board[*t] && checks(code, *t)) out.Quiet(MakeMoveWord(s, *t, code));
            continue;
        }
        const uint8_t* next = boardTables.next[row][s];
        const uint8_t* skip = boardTables.skip[row][s];
        for (int t = next[s]; t;) {
            if (board[t]) {
                t = skip[t];
                continue;
            }
            if (checks(code, t)) out.Quiet(MakeMoveWord(s, t, code));
            t = next[t];
        }
    }
}

void GenerateEvasions(Lists& out) {
    SearchContext& ctx = out.ctx;
    const uint8_t* board = ctx.board;
    const int side = out.side;
    const AttackEntry* own = ctx.attackTable[side];
    const AttackEntry* enemy = ctx.attackTable[side ^ 1];
    const Square king = ctx.pieceList[side][0];
    const int kingCode = PieceOf(side, kKing);
    const AttackEntry& checkers = enemy[king];
    const Square checker = checkers.squares[0];
    const bool doubleCheck = checkers.attackers > 1;
    const Square checker2 = doubleCheck ? checkers.squares[1] : 0;
    const int checkerCode = board[checker];

    // 1. Captures of the (first) checker.
    const AttackEntry& takers = own[checker];
    for (uint32_t i = 0; i < takers.attackers; ++i) {
        Square a = takers.squares[i];
        int code = board[a];
        if (KindOf(code) == kPawn && IsLastRank(checker, side)) {
            if (!doubleCheck) out.Promotions(a, checker, code, checkerCode);
        } else if ((!doubleCheck || a == king) && (a != king || !enemy[checker].attackers)) {
            out.Capture(MakeMoveWord(a, checker, code, checkerCode));
        }
    }

    // 2. King steps; the square behind the king on a slider's line stays
    //    attacked once the king leaves, though the table does not show it yet.
    Square behind1 = IsSlider(checkerCode) ? boardTables.beyond[king][checker][0] : 0;
    Square behind2 =
        doubleCheck && IsSlider(board[checker2]) ? boardTables.beyond[king][checker2][0] : 0;
    for (const uint8_t* t = boardTables.steps[kStepKing][king]; *t; ++t) {
        Square s = *t;
        if (enemy[s].attackers || s == behind1 || s == behind2) continue;
        int target = board[s];
        if (!target)
            out.Quiet(MakeMoveWord(king, s, kingCode));
        else if (IsEnemy(target, side) && s != checker)
            out.Capture(MakeMoveWord(king, s, kingCode, target));
    }
    if (doubleCheck) return;

    // 3. Interpositions against a sliding checker.
    const int pawn = PieceOf(side, kPawn);
    if (IsSlider(checkerCode)) {
        const int step = boardTables.direction[checker][king];
        for (Square s = checker + step; s != king; s += step) {
            const AttackEntry& blockers = own[s];
            for (uint32_t i = 0; i < blockers.attackers; ++i) {
                Square a = blockers.squares[i];
                int code = board[a];
                if (KindOf(code) != kPawn && code != kingCode) out.Quiet(MakeMoveWord(a, s, code));
            }
            Square back = Backward(s, side);
            if (back && board[back] == pawn) {
                if (IsLastRank(s, side))
                    out.Promotions(back, s, pawn, 0);
                else
                    out.Quiet(MakeMoveWord(back, s, pawn));
            } else if (back && !board[back] && OnDoubleStepTarget(s, side)) {
                Square back2 = Backward(back, side);
                if (board[back2] == pawn)
                    out.Quiet(MakeMoveWord(back2, s, pawn, 0, 0, kMoveDoubleStep));
            }
        }
    }

    // 4. En passant, which may remove a checking pawn or block a line.
    AddEnPassant(out);
}

void Terminate(PlyRecord* ply) {
    ply->quietEnd->move = 0;
    ply->quietEnd->score = kListEnd;
    ply->captureEnd->move = 0;
    ply->captureEnd->score = kListEnd;
}

// Removes the move from [begin, end) when present.
bool RemoveFromList(MoveListEntry* begin, MoveListEntry*& end, Move m) {
    for (MoveListEntry* e = begin; e < end; ++e) {
        if (e->move == m) {
            *e = *--end;
            end->move = 0;
            end->score = kListEnd;
            return true;
        }
    }
    return false;
}

inline bool GoesToCaptureList(Move m) {
    return MoveCaptured(m) || MovePromotion(m);
}

void RemoveFromPlyLists(PlyRecord* ply, Move m) {
    if (GoesToCaptureList(m))
        RemoveFromList(ply->captureList, ply->captureEnd, m);
    else
        RemoveFromList(ply->quietList, ply->quietEnd, m);
}

}  // namespace

namespace {

// Captures only, not in check (most calls: every quiescence node): no
// history, no killers, one list. A function of its own, so that these calls
// do not pay for the frame of the full generation.
[[gnu::noinline]] void GenerateCapturesOnly(SearchContext& ctx, PlyRecord* ply,
                                            int fullPromotions) {
    if (!(ply->generated & kCapturesGenerated)) {
        Lists out{ctx, ply, ply->side, fullPromotions != 0, nullptr};
        GenerateCaptures(out);
        ply->generated |= kCapturesGenerated;
    }
    Terminate(ply);
    if (ply->hashMove) RemoveFromPlyLists(ply, ply->hashMove);
    if (ply->pickedSecondMove) RemoveFromPlyLists(ply, ply->pickedSecondMove);
}

}  // namespace

void GenerateMoves(SearchContext& ctx, PlyRecord* ply, int mode, int fullPromotions) {
    if (mode == kGenCaptures && !(ply->flags & kInCheck))
        return GenerateCapturesOnly(ctx, ply, fullPromotions);
    const int side = ply->side;
    uint32_t* history = ctx.history[side];
    // Only quiet moves read the history, and the killers' marks in it.
    const bool quietScored = mode != kGenCaptures || (ply->flags & kInCheck);
    const Move killer0 = quietScored ? ctx.killers[ply->ply][0] : 0;
    const Move killer1 = quietScored ? ctx.killers[ply->ply][1] : 0;
    const uint32_t saved0 = killer0 ? history[HistoryIndex(killer0)] : 0;
    const uint32_t saved1 = killer1 ? history[HistoryIndex(killer1)] : 0;
    if (killer0) history[HistoryIndex(killer0)] = kKillerScore;
    if (killer1) history[HistoryIndex(killer1)] = kKillerScore;

    Lists out{ctx, ply, side, fullPromotions != 0, history};
    if (ply->flags & kInCheck) {
        if ((ply->generated & (kCapturesGenerated | kQuietGenerated)) !=
            (kCapturesGenerated | kQuietGenerated)) {
            ply->captureEnd = ply->captureList;
            ply->quietEnd = ply->quietList;
            GenerateEvasions(out);
            ply->generated |= kCapturesGenerated | kQuietGenerated;
        }
    } else {
        const bool wantCaptures = mode == kGenCaptures || mode == kGenAll;
        const bool wantQuiet = mode != kGenCaptures;
        const bool doCaptures = wantCaptures && !(ply->generated & kCapturesGenerated);
        const bool doQuiet = wantQuiet && !(ply->generated & kQuietGenerated);
        if (mode == kGenAll && doCaptures && doQuiet) {
            GenerateAll(out);
        } else {
            if (doCaptures) GenerateLaterCaptures(out);
            if (doQuiet) {
                if (mode == kGenQuietChecks)
                    GenerateQuietChecks(out);
                else
                    GenerateQuiet(out);
            }
        }
        if (doCaptures) ply->generated |= kCapturesGenerated;
        if (doQuiet) ply->generated |= kQuietGenerated;
    }

    // Restore in reverse order so that equal killers leave the original value.
    if (killer1) history[HistoryIndex(killer1)] = saved1;
    if (killer0) history[HistoryIndex(killer0)] = saved0;

    Terminate(ply);
    if (ply->hashMove) RemoveFromPlyLists(ply, ply->hashMove);
    if (ply->pickedSecondMove) RemoveFromPlyLists(ply, ply->pickedSecondMove);
}

int32_t CaptureScore(const SearchContext& ctx, Move move) {
    return ScoreCapture(ctx, move);
}

namespace {

#if defined(__SSE2__)
// Lists at least this long are scanned four entries at a time.
constexpr ptrdiff_t kWideScanEntries = 8;

// The highest score in [begin, end) (at least kWideScanEntries of them), or
// floor when none is higher. The scores sit in every other word of the list;
// a running maximum per lane needs no branch, and the last four entries are
// read as one more group (some of them again, which cannot change a maximum).
int32_t HighestScore(const MoveListEntry* begin, const MoveListEntry* end, int32_t floor) {
    auto scoresAt = [](const MoveListEntry* e) {
        const __m128 low = _mm_loadu_ps(reinterpret_cast<const float*>(e));
        const __m128 high = _mm_loadu_ps(reinterpret_cast<const float*>(e + 2));
        return _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    auto raise = [](__m128i highest, __m128i scores) {
        const __m128i greater = _mm_cmpgt_epi32(scores, highest);
        return _mm_or_si128(_mm_and_si128(greater, scores), _mm_andnot_si128(greater, highest));
    };
    __m128i highest = _mm_set1_epi32(floor);
    for (const MoveListEntry* e = begin; end - e > 4; e += 4) highest = raise(highest, scoresAt(e));
    highest = raise(highest, scoresAt(end - 4));
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), highest);
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}
#endif

// The move with the highest score strictly above threshold, first of equals.
[[gnu::always_inline]] inline MoveListEntry* FindBest(MoveListEntry* begin, MoveListEntry* end,
                                                      int32_t threshold) {
#if defined(__SSE2__)
    if (end - begin >= kWideScanEntries) {
        // The highest score first, then the first entry that holds it.
        const int32_t bestScore = HighestScore(begin, end, threshold);
        if (bestScore == threshold) return nullptr;
        MoveListEntry* best = begin;
        while (best->score != bestScore) ++best;
        return best;
    }
#endif
    MoveListEntry* best = nullptr;
    int32_t bestScore = threshold;
    // Selected without a branch: which entry scores highest is unpredictable.
    for (MoveListEntry* e = begin; e < end; ++e) {
        const bool better = e->score > bestScore;
        bestScore = better ? e->score : bestScore;
        best = better ? e : best;
    }
    return best;
}

[[gnu::always_inline]] inline Move TakeBest(MoveListEntry* begin, MoveListEntry*& end,
                                            int32_t threshold) {
    MoveListEntry* best = FindBest(begin, end, threshold);
    if (!best) return 0;
    Move m = best->move;
    *best = *--end;
    end->move = 0;
    end->score = kListEnd;
    return m;
}

}  // namespace

Move PickBest(MoveListEntry* begin, MoveListEntry*& end, int32_t threshold) {
    return TakeBest(begin, end, threshold);
}

// The pickers run once for every move handed out. Most calls only take the
// next entry of a list that is there already; those paths make no call, so
// they save no registers, and the stages that generate or test moves run in
// functions of their own.
namespace {

// The pickers' capture generation: out of check straight to the
// captures-only path, which skips the frame of the full generation.
inline void GenerateCaptureList(SearchContext& ctx, PlyRecord* ply, int fullPromotions) {
    if (ply->flags & kInCheck)
        GenerateMoves(ctx, ply, kGenCaptures, fullPromotions);
    else
        GenerateCapturesOnly(ctx, ply, fullPromotions);
}

// The main-search stages after the good captures.
[[gnu::always_inline]] inline Move PickLaterStages(PlyRecord* ply) {
    switch (ply->stage) {
        case kPickKillers:
            if (Move m = TakeBest(ply->quietList, ply->quietEnd, kHistoryCap)) return m;
            ply->stage = kPickOtherCaptures;
            [[fallthrough]];
        case kPickOtherCaptures:
            if (Move m = TakeBest(ply->captureList, ply->captureEnd, INT32_MIN)) return m;
            ply->stage = kPickQuietMoves;
            [[fallthrough]];
        default:
            return TakeBest(ply->quietList, ply->quietEnd, INT32_MIN);
    }
}

// The good captures have run out: the quiet moves are generated (unless they
// are there) and the killers' stage begins.
[[gnu::noinline]] Move EnterKillers(SearchContext& ctx, PlyRecord* ply) {
    if (!(ply->generated & kQuietGenerated)) GenerateMoves(ctx, ply, kGenQuiet, 1);
    ply->stage = kPickKillers;
    return PickLaterStages(ply);
}

// The first call: the hash move, then the second move, then the captures are
// generated and the good ones begin.
[[gnu::noinline]] Move StartMainPicks(SearchContext& ctx, PlyRecord* ply) {
    if (ply->stage == kPickHashMove) {
        ply->stage = kPickGoodCaptures;
        if (ply->hashMove && MoveIsPlausible(ply->hashMove, ctx.board, ply->flags))
            return ply->hashMove;
    }
    if (ply->secondMove) {
        Move second = ply->secondMove;
        ply->secondMove = 0;
        if (second != ply->hashMove) {
            if (ply->generated) RemoveFromPlyLists(ply, second);
            if (MoveIsPlausible(second, ctx.board, ply->flags)) {
                ply->pickedSecondMove = second;
                return second;
            }
        }
    }
    if (!(ply->generated & kCapturesGenerated)) GenerateCaptureList(ctx, ply, 1);
    if (Move m = TakeBest(ply->captureList, ply->captureEnd, -101)) return m;
    return EnterKillers(ctx, ply);
}

}  // namespace

Move NextMove(SearchContext& ctx, PlyRecord* ply) {
    if (ply->stage >= kPickKillers) return PickLaterStages(ply);
    // Good captures once the list is there and the second move is out of the way.
    if (ply->stage == kPickGoodCaptures && !ply->secondMove &&
        (ply->generated & kCapturesGenerated)) {
        if (Move m = TakeBest(ply->captureList, ply->captureEnd, -101)) return m;
        return EnterKillers(ctx, ply);
    }
    return StartMainPicks(ctx, ply);
}

namespace {

// The quiescence captures have run out: quiet checks when they are wanted
// (and generated), or the evasions left over in check.
[[gnu::noinline]] Move EnterQuiescenceChecks(SearchContext& ctx, PlyRecord* ply, int qDepth,
                                             bool combinationChecks, bool inCheck) {
    if (!inCheck) {
        if (!combinationChecks || qDepth < -3) return 0;
        if (!(ply->generated & kQuietGenerated)) {
            bool checkingRun = ply->ply >= 5 && (ply[-1].flags & kInCheck) &&
                               (ply[-3].flags & kInCheck) && (ply[-5].flags & kInCheck);
            if (!((qDepth == 0 && ply->threatFlag) || checkingRun)) return 0;
            GenerateMoves(ctx, ply, kGenQuietChecks, 0);
        }
    }
    ply->stage = kQuiescenceChecks;
    return TakeBest(ply->quietList, ply->quietEnd, INT32_MIN);
}

[[gnu::always_inline]] inline Move PickQuiescenceCapture(SearchContext& ctx, PlyRecord* ply,
                                                         int qDepth, bool combinationChecks) {
    const bool inCheck = (ply->flags & kInCheck) != 0;
    const int32_t threshold = inCheck || ply->threatFlag ? INT32_MIN : -100;
    if (Move m = TakeBest(ply->captureList, ply->captureEnd, threshold)) return m;
    return EnterQuiescenceChecks(ctx, ply, qDepth, combinationChecks, inCheck);
}

// The first call: the hash move, then the captures are generated.
[[gnu::noinline]] Move StartQuiescencePicks(SearchContext& ctx, PlyRecord* ply, int qDepth,
                                            bool combinationChecks) {
    if (ply->stage == kQuiescenceHashMove) {
        ply->stage = kQuiescenceCaptures;
        if (ply->hashMove && MoveIsPlausible(ply->hashMove, ctx.board, ply->flags))
            return ply->hashMove;
    }
    if (!(ply->generated & kCapturesGenerated)) GenerateCaptureList(ctx, ply, 0);
    return PickQuiescenceCapture(ctx, ply, qDepth, combinationChecks);
}

}  // namespace

Move NextQuiescenceMove(SearchContext& ctx, PlyRecord* ply, int qDepth, bool combinationChecks) {
    switch (ply->stage) {
        case kQuiescenceHashMove:
            return StartQuiescencePicks(ctx, ply, qDepth, combinationChecks);
        case kQuiescenceCaptures:
            if (!(ply->generated & kCapturesGenerated))
                return StartQuiescencePicks(ctx, ply, qDepth, combinationChecks);
            return PickQuiescenceCapture(ctx, ply, qDepth, combinationChecks);
        default:
            return TakeBest(ply->quietList, ply->quietEnd, INT32_MIN);
    }
}

bool MoveIsPlausible(Move move, const uint8_t board[kBoardBytes], uint32_t flags) {
    if (!move || IsNullMove(move)) return false;
    const Square from = MoveFrom(move), to = MoveTo(move);
    const int piece = MovePiece(move), captured = MoveCaptured(move), side = ColourOf(piece);
    if (from < 1 || from > 64 || to < 1 || to > 64 || from == to) return false;
    if (!piece || board[from] != piece) return false;
    if (captured && (ColourOf(captured) == side || KindOf(captured) == kKing)) return false;
    if (MovePromotion(move)) {
        int q = MovePromotion(move);
        const int kind = KindOf(q);
        const bool promotable =
            kind == kKnight || kind == kBishop || kind == kRook || kind == kQueen;
        if (KindOf(piece) != kPawn || ColourOf(q) != side || !promotable || !IsLastRank(to, side))
            return false;
    } else if (KindOf(piece) == kPawn && IsLastRank(to, side)) {
        return false;
    }
    if (IsEnPassant(move)) {
        return KindOf(piece) == kPawn && EnPassantSquare(flags) == to &&
               captured == PieceOf(side ^ 1, kPawn);
    }
    if (board[to] != captured) return false;
    if (IsCastling(move)) {
        const bool white = side == kWhite;
        const bool shortSide = to == (white ? kG1 : kG8);
        if (from != (white ? kE1 : kE8) || (!shortSide && to != (white ? kC1 : kC8))) return false;
        const uint32_t right =
            white ? (shortSide ? kWhiteShort : kWhiteLong) : (shortSide ? kBlackShort : kBlackLong);
        if (!(flags & right)) return false;
        const int rook = PieceOf(side, kRook);
        const int rank = white ? 0 : 56;
        if (shortSide) return board[rank + 8] == rook && !board[rank + 6];
        return board[rank + 1] == rook && !board[rank + 2] && !board[rank + 4];
    }
    return true;
}

int GenerateLegalMoves(SearchContext& ctx, PlyRecord* ply, Move* out, int capacity) {
    const Move savedHash = ply->hashMove, savedPicked = ply->pickedSecondMove;
    const Move savedCurrent = ply->currentMove;
    ply->hashMove = ply->pickedSecondMove = 0;
    RestartPly(ply);
    GenerateMoves(ctx, ply, kGenAll, 1);
    int n = 0;
    for (int list = 0; list < 2; ++list) {
        MoveListEntry* begin = list == 0 ? ply->captureList : ply->quietList;
        MoveListEntry* end = list == 0 ? ply->captureEnd : ply->quietEnd;
        for (MoveListEntry* e = begin; e < end && n < capacity; ++e) {
            ply->currentMove = e->move;
            if (MakeMove(ctx, ply)) {
                out[n++] = e->move;
                UnmakeMove(ctx, ply);
            }
        }
    }
    RestartPly(ply);
    ply->hashMove = savedHash;
    ply->pickedSecondMove = savedPicked;
    ply->currentMove = savedCurrent;
    return n;
}
