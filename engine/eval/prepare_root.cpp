/*
 * Builds the root in a fixed order: the context, the root record, the key stack, whose newest
 * entry takes the record's lock, then the evaluation set-up and the piece-square score.
 */
#include "eval/prepare_root.h"

#include "board/makemove.h"
#include "eval/eval_setup.h"
#include "eval/piece_square.h"
#include "search/hash_tables.h"

namespace eval {

bool IsIrreversible(Move move) {
    return move == kNoMove || KindOf(MovePiece(move)) == kPawn || MoveCaptured(move) != 0 ||
           MovePromotion(move) != 0 || IsCastling(move) || IsNullMove(move);
}

PlyRecord* PrepareRoot(SearchContext& ctx, const EnginePosition& game) {
    PrepareContext(ctx, game.board);
    ctx.pawnTable = PawnTable();
    ctx.firstEvalCache = FirstEvalCache();
    ctx.secondEvalCache = SecondEvalCache();

    const GameHistoryEntry& now = game.history[game.current];
    PlyRecord* root = InitRootPly(ctx, now.side, now.flags);

    // Locks of the game since its last irreversible move, oldest first; the
    // repetition keys carry three leading zero words before history entry 0.
    size_t first = game.current;
    // An entry whose move is irreversible ends the walk but stays in the range itself.
    while (first > 0 && game.current - first < 100 && !IsIrreversible(game.history[first].move)) {
        --first;
    }
    int n = 0;
    for (size_t i = first; i <= game.current; ++i) {
        const size_t slot = i + 3;
        // A slot past the end of the key list gives 0 instead of reading out of range.
        ctx.keyStack[n++] = slot < game.repetitionKeys.size() ? game.repetitionKeys[slot] : 0;
    }
    // The loop runs at least once, for game.current, so n - 1 is a valid index.
    ctx.keyStack[n - 1] = root->lock;
    ctx.keyStackTop = &ctx.keyStack[n - 1];
    root->repetitionBase = ctx.keyStack;

    PrepareEvaluation(ctx.board, *root, static_cast<int32_t>(game.current));
    activePieceSquareTable = &gEval.pst[0][0];
    root->pstScore = RootPstScore(ctx.board, root->side);
    return root;
}

}  // namespace eval
