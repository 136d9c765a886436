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
    // Empty in the root. A null move (the side to move passes) has the
    // mover's king as `piece` and from = to = the king's square.
    chess::GuiMove move;
    std::int32_t moveNumber = 0;
    std::uint8_t endFlags = 0;
    std::uint8_t nagMove = 0;
    std::uint8_t nagPosition = 0;
    std::uint8_t nagPrefix = 0;
    std::string comment;  // bytes as read or typed
    std::uint32_t positionKey = 0;
    std::int32_t evaluation = NoEvaluation;
    std::int32_t textOffset = 0;
    MoveNode* parent = nullptr;
    MoveNode* firstChild = nullptr;
    MoveNode* nextSibling = nullptr;
    std::string sanLocal;
    std::string sanEnglish;
    std::uint8_t onPath = 0;
    // A null move cannot use the rules' state stack, so it keeps the state
    // word (castling rights, en-passant square) and counters it replaced.
    std::uint32_t nullMoveSavedState = 0;
    std::int32_t nullMoveSavedHalfmoves = 0;

    bool IsRoot() const { return parent == nullptr; }
    bool IsNullMove() const { return parent != nullptr && move.from == move.to; }
    bool IsWhiteMove() const { return !chess::IsBlackPiece(move.piece) && !IsRoot(); }
    bool IsMainContinuation() const { return parent != nullptr && parent->firstChild == this; }
};

}  // namespace velmora::game
