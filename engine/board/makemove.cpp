/*
 * Plays moves on the shared SearchContext and takes them back, keeping board, piece lists,
 * bitboards and attack tables in step. PlayBoardMove does one plain from-to step and logs its
 * attack changes, and UndoBoardMove pops that log, so steps must be undone strictly last first.
 * MakeMove builds castling and en passant from two such steps, rejects a move that leaves the
 * mover's king attacked, and otherwise fills the next ply record and pushes its lock on the key
 * stack. UnmakeMove reverses only the context, because the earlier ply record still holds the old
 * keys and scores.
 */
#include "board/makemove.h"

#include <cstddef>
#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/values.h"

// Fields that make copies as one block.
static_assert(offsetof(PlyRecord, lock) == offsetof(PlyRecord, key) + 4 &&
              offsetof(PlyRecord, pawnLock) == offsetof(PlyRecord, pawnKey) + 4);
// MakeMove copies material and phase with a single memcpy that starts at material, so phase has to
// follow it directly.
static_assert(offsetof(PlyRecord, phase) == offsetof(PlyRecord, material) + 8);

const int32_t kZeroPieceSquareTable[16 * kBoardBytes] = {};
const int32_t* activePieceSquareTable = kZeroPieceSquareTable;

namespace {

// Castling rights that survive a move from or to each square.
constexpr auto kCastleKeep = [] {
    // The array sits in a struct because a lambda cannot return a bare array.
    struct Table {
        uint32_t keep[kBoardBytes];
    } t{};
    for (int s = 0; s < kBoardBytes; ++s) t.keep[s] = ~0u;
    t.keep[kE1] = ~(kWhiteShort | kWhiteLong);
    t.keep[kA1] = ~kWhiteLong;
    t.keep[kH1] = ~kWhiteShort;
    t.keep[kE8] = ~(kBlackShort | kBlackLong);
    t.keep[kA8] = ~kBlackLong;
    t.keep[kH8] = ~kBlackShort;
    return t;
}();

struct CastleRule {
    Square kingTo;
    Square rookFrom, rookTo;
    Square empty[3];  // 0-terminated when shorter
    // On the long side the b-file square must be empty but may be attacked: the rook crosses it,
    // the king does not.
    Square safe[3];   // the king's path, its start included
};
// White short, White long, Black short, Black long.
constexpr CastleRule kCastleRules[4] = {
    {kG1, kH1, kF1, {kF1, kG1, 0}, {kE1, kF1, kG1}},
    {kC1, kA1, kD1, {kD1, kC1, kB1}, {kE1, kD1, kC1}},
    {kG8, kH8, kF8, {kF8, kG8, 0}, {kE8, kF8, kG8}},
    {kC8, kA8, kD8, {kD8, kC8, kB8}, {kE8, kD8, kC8}},
};

// Black adds 2 and a king landing on the c-file adds 1, so black long castling gives 2 + 1 = 3,
// the last rule.
inline const CastleRule& RuleFor(Move m) {
    int index = (MoverColour(m) ? 2 : 0) + (MoveTo(m) == kC1 || MoveTo(m) == kC8 ? 1 : 0);
    return kCastleRules[index];
}

// XOR is its own inverse, so the same call puts a piece into the keys or takes it out. Words 2 and
// 3 change for pawns only.
inline void XorPiece(uint32_t keys[4], int code, Square s) {
    keys[0] ^= Z1[code * kBoardBytes + s];
    keys[1] ^= Z2[code * kBoardBytes + s];
    if (KindOf(code) == kPawn) {
        keys[2] ^= Z1[code * kBoardBytes + s];
        keys[3] ^= Z2[code * kBoardBytes + s];
    }
}

inline int32_t Pst(int code, Square s) {
    return activePieceSquareTable[code * kBoardBytes + s];
}

// DoBoardMove without the keys: make works the keys out itself.
uint32_t PlayBoardMove(SearchContext& ctx, Move move) {
    Square f = MoveFrom(move), t = MoveTo(move);
    int p = MovePiece(move), c = MoveCaptured(move), q = MovePromotion(move);
    int side = ColourOf(p);

    // The attack-table updates are logged in three runs (removals, the opened
    // lines and the new attacks, the closed lines) for UndoBoardMove.
    AttackLogRecord* const logStart = ctx.attackLogTop;
    // The attacks of the mover and the victim go first, while the board still shows the old
    // position.
    RemoveAttacks<true>(ctx, side, p, f);
    if (c) {
        RemoveAttacks<true>(ctx, side ^ 1, c, t);
        --ctx.pieceCount[c];
    }
    AttackLogRecord* const removed = ctx.attackLogTop;
    OpenSquare<true>(ctx, f);
    // The victim's piece-list byte is marked, not removed, so the other pieces' places and the
    // pointers to them stay valid. Its address goes on a stack for the undo.
    if (c) {
        *ctx.removedTop++ = ctx.squareEntry[t];
        *ctx.squareEntry[t] = kCapturedSquare;
    }
    // The mover keeps its byte in the piece list; only the byte's content and the square pointing
    // to it change.
    ctx.squareEntry[t] = ctx.squareEntry[f];
    ctx.squareEntry[f] = nullptr;
    *ctx.squareEntry[t] = static_cast<uint8_t>(t);
    ctx.board[f] = 0;
    ctx.occupied &= ~SquareMask(f);
    // A quiet move toggles the unused entry 0 for the empty target.
    ctx.pieceBits[p] ^= SquareMask(f);
    ctx.pieceBits[c] ^= SquareMask(t);
    int placed = p;
    // A promoted pawn keeps its piece-list place. The new type's list gets a pointer to that place
    // at its end, where the undo drops it again.
    if (q) {
        --ctx.pieceCount[p];
        ++ctx.pieceCount[q];
        TypeList* list = ctx.typeList[q];
        list->pieces[list->count++] = ctx.squareEntry[t];
        placed = q;
    }
    ctx.board[t] = static_cast<uint8_t>(placed);
    ctx.occupied |= SquareMask(t);
    ctx.pieceBits[placed] ^= SquareMask(t);
    AddAttacks<true>(ctx, side, placed, t);
    AttackLogRecord* const added = ctx.attackLogTop;
    // After a capture the target is as occupied as before, so no line through it closes.
    if (!c) CloseSquare<true>(ctx, t);
    // Packs the three run lengths into one record on top of the log, where the undo finds it
    // first. Runs of 3, 10 and 4 give 3 + 10 * 256 + 4 * 65536 = 264707. The first two must stay
    // below 256, or they spill into the next field.
    const uint32_t runs = static_cast<uint32_t>(removed - logStart) |
                          static_cast<uint32_t>(added - removed) << 8 |
                          static_cast<uint32_t>(ctx.attackLogTop - added) << 16;
    (ctx.attackLogTop++)->squares = runs;
    // The king is always first in its piece list, and that byte is already updated, so a king move
    // is tested on its new square.
    return ctx.attackTable[side ^ 1][ctx.pieceList[side][0]].attackers;
}

}  // namespace

// The move stays on the board and in the keys even when the result is not 0; the caller has to
// undo it. Castling and en passant must arrive split into plain steps, as MakeMove splits them.
uint32_t DoBoardMove(SearchContext& ctx, Move move, uint32_t keys[4]) {
    const int p = MovePiece(move), c = MoveCaptured(move), q = MovePromotion(move);
    XorPiece(keys, p, MoveFrom(move));
    if (c) XorPiece(keys, c, MoveTo(move));
    XorPiece(keys, q ? q : p, MoveTo(move));
    return PlayBoardMove(ctx, move);
}

// The move must be the last one still standing, since the attack log, the removed-piece stack and
// the type list are all popped from the top.
void UndoBoardMove(SearchContext& ctx, Move move) {
    Square f = MoveFrom(move), t = MoveTo(move);
    int p = MovePiece(move), c = MoveCaptured(move), q = MovePromotion(move);
    int placed = q ? q : p;

    // The logged updates backwards: the closed lines reopen, the new attacks
    // go and the opened lines close, the removed attacks come back.
    const uint32_t runs = static_cast<uint32_t>((--ctx.attackLogTop)->squares);
    attack_detail::UndoLogged<attack_detail::Append>(ctx, runs >> 16);
    attack_detail::UndoLogged<attack_detail::Erase>(ctx, (runs >> 8) & 0xFF);
    attack_detail::UndoLogged<attack_detail::Append>(ctx, runs & 0xFF);

    if (q) {
        --ctx.typeList[q]->count;
        --ctx.pieceCount[q];
        ++ctx.pieceCount[p];
    }
    ctx.board[f] = static_cast<uint8_t>(p);
    ctx.board[t] = static_cast<uint8_t>(c);
    ctx.occupied |= SquareMask(f);
    // After a capture the target stays occupied, now by the victim again.
    if (!c) ctx.occupied &= ~SquareMask(t);
    ctx.pieceBits[placed] ^= SquareMask(t);
    ctx.pieceBits[c] ^= SquareMask(t);
    ctx.pieceBits[p] ^= SquareMask(f);
    // Must come before the victim's entry is put back on t, or the mover's list place would be
    // lost.
    ctx.squareEntry[f] = ctx.squareEntry[t];
    *ctx.squareEntry[f] = static_cast<uint8_t>(f);
    if (c) {
        uint8_t* entry = *--ctx.removedTop;
        *entry = static_cast<uint8_t>(t);
        ctx.squareEntry[t] = entry;
        ++ctx.pieceCount[c];
    } else {
        ctx.squareEntry[t] = nullptr;
    }
}

void UndoBoardMove(SearchContext& ctx, Move move, uint32_t keys[4]) {
    const Square f = MoveFrom(move), t = MoveTo(move);
    const int p = MovePiece(move), c = MoveCaptured(move), q = MovePromotion(move);
    XorPiece(keys, q ? q : p, t);
    if (c) XorPiece(keys, c, t);
    XorPiece(keys, p, f);
    UndoBoardMove(ctx, move);
}

// On null, ply + 1 may already be partly overwritten. After success currentMove must stay
// unchanged until UnmakeMove, which reads it again.
PlyRecord* MakeMove(SearchContext& ctx, PlyRecord* ply) {
    PlyRecord* next = ply + 1;
    const Move m = ply->currentMove;
    const int side = ply->side;
    // Key and lock (pawn key and pawn lock) as one word, as kKeyPairs holds them.
    uint64_t keys, pawnKeys;
    std::memcpy(&keys, &ply->key, sizeof keys);
    std::memcpy(&pawnKeys, &ply->pawnKey, sizeof pawnKeys);
    const auto toggle = [&keys, &pawnKeys](int code, Square s) {
        const uint64_t words = kKeyPairs[code * kBoardBytes + s];
        keys ^= words;
        pawnKeys ^= KindOf(code) == kPawn ? words : 0;
    };

    next->pieceCount = ply->pieceCount;
    next->signature[0] = ply->signature[0];
    next->signature[1] = ply->signature[1];
    next->captureMask = ply->captureMask;

    if (IsNullMove(m)) {
        // Only castling rights pass through a null move; the check flag and the en passant square
        // lapse.
        next->flags = ply->flags & kAllCastling;
        std::memcpy(next->material, ply->material, sizeof ply->material + sizeof ply->phase);
        next->pstScore = -ply->pstScore;
    } else {
        // Refuses an empty move or one of the wrong colour before the context is touched.
        if (!m || MoverColour(m) != side) return nullptr;
        const Square f = MoveFrom(m), t = MoveTo(m);
        const int p = MovePiece(m), c = MoveCaptured(m), q = MovePromotion(m);
        Square capturedOn = t;
        // The score is seen from the side to move, so its own piece's old square is subtracted and
        // the new one added. From 20, a piece going from a 5 to a 15 square gives 30, stored as
        // -30 for the opponent.
        int32_t s = ply->pstScore - Pst(p, f) + Pst(q ? q : p, t);

        if (IsCastling(m)) {
            const CastleRule& rule = RuleFor(m);
            const AttackEntry* enemy = ctx.attackTable[side ^ 1];
            for (Square e : rule.empty)
                if (e && ctx.board[e]) return nullptr;
            // The king's start counts too, so castling out of check is refused. With all three
            // squares free of attack, the results of the two steps below need no test.
            for (Square e : rule.safe)
                if (enemy[e].attackers) return nullptr;
            const int rook = PieceOf(side, kRook);
            PlayBoardMove(ctx, m);
            PlayBoardMove(ctx, MakeMoveWord(rule.rookFrom, rule.rookTo, rook));
            toggle(rook, rule.rookFrom);
            toggle(rook, rule.rookTo);
            s += Pst(rook, rule.rookTo) - Pst(rook, rule.rookFrom);
        } else if (IsEnPassant(m)) {
            // With a1 = 1 and eight squares to a rank, a white pawn taking on d6 (44) removes the
            // pawn on d5 (36).
            capturedOn = side == kWhite ? t - 8 : t + 8;
            // The pawn first captures sideways, then steps forward. Only the position after both
            // steps decides legality, so the first result is ignored.
            const Move take = MakeMoveWord(f, capturedOn, p, c);
            const Move step = MakeMoveWord(capturedOn, t, p);
            PlayBoardMove(ctx, take);
            if (PlayBoardMove(ctx, step)) {
                UndoBoardMove(ctx, step);
                UndoBoardMove(ctx, take);
                return nullptr;
            }
        } else if (PlayBoardMove(ctx, m)) {
            UndoBoardMove(ctx, m);
            return nullptr;
        }
        // The moves through the middle square of castling and en passant
        // toggle its words twice.
        toggle(p, f);
        if (c) toggle(c, capturedOn);
        toggle(q ? q : p, t);

        // Read from the finished attack table, so discovered checks and checks by a castled rook
        // count as well.
        const Square enemyKing = ctx.pieceList[side ^ 1][0];
        uint32_t flags = ctx.attackTable[side][enemyKing].attackers ? kInCheck : 0;
        // Masking by both squares covers moves and captures alike: a rook going from h1 to take on
        // h8 ends the short right of both sides.
        flags |= ply->flags & kAllCastling & kCastleKeep.keep[f] & kCastleKeep.keep[t];
        // The en passant square is the midpoint: e2 (13) to e4 (29) gives 21, which is e3.
        if (IsDoubleStep(m)) flags |= static_cast<uint32_t>((f + t) / 2);
        next->flags = flags;

        std::memcpy(next->material, ply->material, sizeof ply->material + sizeof ply->phase);
        if (c) {
            next->material[side ^ 1] -= kMaterialValue[c];
            next->phase[side ^ 1] -= kPhaseValue[c];
            next->signature[side ^ 1] -= SignatureValue(c, capturedOn);
            --next->pieceCount;
            next->captureMask |= kCaptureBit[c];
            // The opponent's loss is the mover's gain, hence added.
            s += Pst(c, capturedOn);
        }
        if (q) {
            next->material[side] += kMaterialValue[q] - kMaterialValue[p];
            next->phase[side] += kPhaseValue[q];
            next->signature[side] += SignatureValue(q, t) - 1;
        }
        next->pstScore = -s;
    }

    std::memcpy(&next->key, &keys, sizeof keys);
    std::memcpy(&next->pawnKey, &pawnKeys, sizeof pawnKeys);

    *++ctx.keyStackTop = next->lock;
    const bool irreversible = KindOf(MovePiece(m)) == kPawn || MoveCaptured(m) ||
                              MovePromotion(m) || IsCastling(m) || IsNullMove(m);
    // No position from before an irreversible move can recur, so the base moves up to the new
    // position's own lock; otherwise it is inherited.
    next->repetitionBase = irreversible ? ctx.keyStackTop : ply->repetitionBase;

    // All plies' lists run on in the same buffers. The + 1 skips the end marker of this ply's
    // list, and this ply's lists must not grow while the next ply is in use.
    next->quietList = next->quietEnd = ply->quietEnd + 1;
    next->captureList = next->captureEnd = ply->captureEnd + 1;
    next->generated = 0;
    next->stage = 0;  // the pickers' first stage
    next->threatFlag = 0;
    // Moves of an earlier sibling's subtree must not be offered as this node's.
    next->hashMove = next->secondMove = next->pickedSecondMove = 0;
    return next;
}

// Call only after MakeMove succeeded: a rejected move pushed no lock, and popping one would drop
// an earlier position's.
void UnmakeMove(SearchContext& ctx, PlyRecord* ply) {
    const Move m = ply->currentMove;
    --ctx.keyStackTop;
    if (IsNullMove(m)) return;
    if (IsEnPassant(m)) {
        const Square f = MoveFrom(m), t = MoveTo(m);
        const Square capturedOn = MoverColour(m) == kWhite ? t - 8 : t + 8;
        // Steps come back in reverse: the forward step first, then the sideways capture that
        // restores the pawn.
        UndoBoardMove(ctx, MakeMoveWord(capturedOn, t, MovePiece(m)));
        UndoBoardMove(ctx, MakeMoveWord(f, capturedOn, MovePiece(m), MoveCaptured(m)));
    } else if (IsCastling(m)) {
        const CastleRule& rule = RuleFor(m);
        UndoBoardMove(ctx,
                      MakeMoveWord(rule.rookFrom, rule.rookTo, PieceOf(MoverColour(m), kRook)));
        UndoBoardMove(ctx, m);
    } else {
        UndoBoardMove(ctx, m);
    }
}

// The hash move is kept and can be offered again. Clearing pickedSecondMove stops the generator
// from filtering that move out of the new lists.
void RestartPly(PlyRecord* ply) {
    ply->quietEnd = ply->quietList;
    ply->captureEnd = ply->captureList;
    ply->quietList->move = 0;
    ply->quietList->score = kListEnd;
    ply->captureList->move = 0;
    ply->captureList->score = kListEnd;
    ply->generated = 0;
    ply->stage = 0;  // the pickers' first stage
    ply->pickedSecondMove = 0;
}
