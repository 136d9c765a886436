// End-of-game detection after each stored move.
#include "game/chess_game.h"

namespace velmora::game {

namespace {

// Pawn moves, captures and castling cannot be taken back over the board;
// they end the repetition and 50-move walk. The root counts as one.
bool IsIrreversible(const MoveNode& node) {
    if (node.IsRoot()) return true;
    return chess::IsPawnCode(node.move.piece) || node.move.captured != chess::Empty ||
           node.move.IsCastling();
}

}  // namespace

void ChessGame::DetectGameEnd() {
    MoveNode& node = *tree.Current();
    node.endFlags = 0;
    const bool materialChanged =
        node.IsRoot() || node.move.captured != chess::Empty || node.move.promotion != chess::Empty;
    node.insufficientMaterial =
        materialChanged ? position.InsufficientMaterial() : node.parent->insufficientMaterial;
    if (!position.HasLegalMove()) {
        node.endFlags = position.InCheck() ? EndMate : EndStalemate;
        return;
    }
    if (!IsIrreversible(node)) {
        int repeats = 0;
        int steps = 0;
        for (const MoveNode* a = node.parent; a; a = a->parent) {
            ++steps;
            if (a->positionKey == node.positionKey && ++repeats == 2) {
                node.endFlags = EndRepetition;
                return;
            }
            if (steps == 100) {
                node.endFlags = EndFiftyMoves;
                return;
            }
            if (IsIrreversible(*a)) break;
        }
    }
    if (node.insufficientMaterial) node.endFlags = EndMaterial;
}

}  // namespace velmora::game
