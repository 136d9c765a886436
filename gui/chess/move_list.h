// Every legal move of a position, and move-path counts for testing the rules
// against independent generators.
#pragma once

#include <cstdint>
#include <vector>

#include "chess/gui_move.h"
#include "chess/gui_position.h"

namespace velmora::chess {

// All legal moves of the side to move; a promotion appears once per piece
// (queen, rook, bishop, knight). The position is restored.
std::vector<GuiMove> LegalMoves(GuiPosition& position);

// Number of legal move paths of `depth` plies (1 for depth 0).
std::uint64_t Perft(GuiPosition& position, int depth);

}  // namespace velmora::chess
