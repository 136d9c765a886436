// One move of the game tree.
#pragma once

#include <cstdint>
#include <string>

#include "chess/gui_move.h"

namespace velmora::game {

// endFlags bits: why the game ended after this move.
inline constexpr std::uint8_t EndRepetition = 1;
inline constexpr std::uint8_t EndMaterial = 2;
inline constexpr std::uint8_t EndFiftyMoves = 4;
inline constexpr std::uint8_t EndMate = 8;
inline constexpr std::uint8_t EndStalemate = 16;

// `evaluation` of a node the engine never scored.
inline constexpr std::int32_t NoEvaluation = 100000;

struct MoveNode {
    chess::GuiMove move;  // empty in the root; elsewhere an empty move is a null move (a pass)
    std::int32_t moveNumber = 0;
    std::uint8_t endFlags = 0;
    std::uint8_t nagMove = 0;
    std::uint8_t nagPosition = 0;
    std::uint8_t nagPrefix = 0;
    std::string comment;     // after the move; bytes as read or typed
    std::string preComment;  // before the move, as PGN allows at the start of a variation
    std::uint32_t positionKey = 0;
    std::int32_t evaluation = NoEvaluation;
    std::int32_t textOffset = 0;
    MoveNode* parent = nullptr;
    MoveNode* firstChild = nullptr;
    MoveNode* nextSibling = nullptr;
    std::string sanLocal;
    std::string sanEnglish;
    std::uint8_t onPath = 0;
    // InsufficientMaterial of the position after the move, kept because
    // material only changes by captures and promotions.
    std::uint8_t insufficientMaterial = 0;

    bool IsRoot() const { return parent == nullptr; }
    bool IsNullMove() const { return parent != nullptr && move.IsNull(); }
    // White's moves raise the move number; this also tells the side of a
    // null move, which has no piece to go by.
    bool IsWhiteMove() const { return parent != nullptr && moveNumber != parent->moveNumber; }
    bool IsBlackMove() const { return parent != nullptr && moveNumber == parent->moveNumber; }
    bool IsMainContinuation() const { return parent != nullptr && parent->firstChild == this; }
};

}  // namespace velmora::game
