/*
 * Turns a bare board array into the working state a search starts from. PrepareContext copies the
 * board, then derives bit sets, piece lists, type lists and attack tables, the later steps reading
 * what the earlier ones built. InitRootPly must follow it: it takes the king's square and the
 * check test from those lists and tables, and fills ply 0 by scanning the copied board. Both reset
 * the stacks that unmake relies on, so neither may run between a make and its unmake.
 */
#include "board/context.h"

#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/values.h"

SearchContext searchContext;

namespace {

// Index of a code's type list in SearchContext::typeLists (-1: none).
constexpr int8_t kTypeListIndex[16] = {-1, -1, -1, 0, -1, 1, 2, 3, -1, -1, -1, 4, -1, 5, 6, 7};

}  // namespace

void PrepareContext(SearchContext& ctx, const uint8_t board[kBoardBytes]) {
    std::memcpy(ctx.board, board, kBoardBytes);
    ctx.board[0] = kOffBoard;
    std::memset(ctx.pieceCount, 0, sizeof ctx.pieceCount);
    std::memset(ctx.squareEntry, 0, sizeof ctx.squareEntry);
    std::memset(ctx.attackTable, 0, sizeof ctx.attackTable);
    ctx.attacks[0] = ctx.attackTable[0];
    ctx.attacks[1] = ctx.attackTable[1];
    ctx.pieceList[0] = ctx.whitePieces;
    ctx.pieceList[1] = ctx.blackPieces;
    ctx.removedTop = ctx.removedStack;
    ctx.keyStackTop = ctx.keyStack;
    ctx.attackLogTop = ctx.attackLog;

    ctx.occupied = 0;
    std::memset(ctx.pieceBits, 0, sizeof ctx.pieceBits);
    for (Square s = 1; s <= 64; ++s) {
        if (!board[s]) continue;
        ++ctx.pieceCount[board[s]];
        ctx.occupied |= SquareMask(s);
        ctx.pieceBits[board[s]] |= SquareMask(s);
    }

    // King first, then pawns, knights, bishops, rooks, queens, each by rising square.
    static constexpr int kOrder[6] = {kKing, kPawn, kKnight, kBishop, kRook, kQueen};
    for (int colour = 0; colour < 2; ++colour) {
        uint8_t* list = ctx.pieceList[colour];
        int n = 0;
        // KingSquare reads entry 0 of the list, so the king has to come first.
        for (int kind : kOrder) {
            int code = PieceOf(colour, kind);
            for (Square s = 1; s <= 64 && n < 16; ++s) {
                if (board[s] != code) continue;
                list[n] = static_cast<uint8_t>(s);
                ctx.squareEntry[s] = &list[n];
                ++n;
            }
        }
        // The list has 17 bytes and n stops at 16, so at least one zero remains; the loops below
        // end at it.
        std::memset(list + n, 0, 17 - n);
    }

    for (int code = 0; code < 16; ++code)
        ctx.typeList[code] =
            kTypeListIndex[code] >= 0 ? &ctx.typeLists[kTypeListIndex[code]] : nullptr;
    for (TypeList& t : ctx.typeLists) t.count = 0;
    for (int colour = 0; colour < 2; ++colour) {
        for (uint8_t* p = ctx.pieceList[colour]; *p; ++p) {
            TypeList* t = ctx.typeList[board[*p]];
            // Stores the address of the list byte, not the square, so a type list follows later
            // changes to that byte. An eleventh piece of one code is left out.
            if (t && t->count < kMaxTypeListPieces) t->pieces[t->count++] = p;
        }
    }

    // Runs last because slider rays are cut by ctx.occupied, which has to be complete. List order
    // fixes the attacker order inside each entry, king first.
    for (int colour = 0; colour < 2; ++colour)
        for (const uint8_t* p = ctx.pieceList[colour]; *p; ++p)
            AddAttacks(ctx, colour, board[*p], *p);
}

PlyRecord* InitRootPly(SearchContext& ctx, int side, uint32_t flags) {
    for (int i = 0; i < kMaxPly; ++i) {
        // With side 1, plies 0, 1, 2 get sides 1, 0, 1.
        ctx.plies[i].side = static_cast<int8_t>((side + i) & 1);
        ctx.plies[i].ply = static_cast<int8_t>(i);
    }
    PlyRecord* root = &ctx.plies[0];
    Square king = KingSquare(ctx, side);
    // Only the castling and en passant bits are taken from the caller; kInCheck is worked out from
    // the enemy's attacks on the king.
    root->flags = (flags & (kAllCastling | kEnPassantMask)) |
                  (ctx.attackTable[side ^ 1][king].attackers ? kInCheck : 0);
    KeyPair keys = ComputeKeys(ctx.board);
    KeyPair pawnKeys = ComputePawnKeys(ctx.board);
    root->key = keys.key;
    root->lock = keys.lock;
    root->pawnKey = pawnKeys.key;
    root->pawnLock = pawnKeys.lock;

    root->material[0] = root->material[1] = 0;
    root->phase[0] = root->phase[1] = 0;
    root->signature[0] = root->signature[1] = 0;
    root->pieceCount = 0;
    int32_t pst[2] = {0, 0};
    for (Square s = 1; s <= 64; ++s) {
        int p = ctx.board[s];
        if (!p) continue;
        int c = ColourOf(p);
        ++root->pieceCount;
        // Kings are left out of material, but not out of the other sums here.
        if (KindOf(p) != kKing) root->material[c] += kMaterialValue[p];
        root->phase[c] += kPhaseValue[p];
        root->signature[c] += SignatureValue(p, s);
        pst[c] += activePieceSquareTable[p * kBoardBytes + s];
    }
    root->pstScore = pst[side] - pst[side ^ 1];

    root->hangingMark = 0;
    root->threatFlag = 0;
    root->captureMask = 0;
    root->currentMove = root->bestMove = root->hashMove = root->secondMove = 0;
    root->pickedSecondMove = 0;
    root->score = 0;
    root->quietList = root->quietEnd = ctx.quietArea;
    root->captureList = root->captureEnd = ctx.captureArea;
    RestartPly(root);

    ctx.keyStack[0] = root->lock;
    ctx.keyStackTop = ctx.keyStack;
    root->repetitionBase = ctx.keyStack;
    ctx.removedTop = ctx.removedStack;
    ctx.attackLogTop = ctx.attackLog;
    return root;
}
