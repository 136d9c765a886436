// The legality test of make (the mover's king not attacked afterwards) without
// making the move: the attack tables tell which squares the enemy attacks and
// which pieces its sliders pin.
#pragma once

#include "board/context.h"

// For a move that GenerateMoves produced for the ply's position: true exactly
// when MakeMove would accept it. En passant, the one move that can uncover a
// line through two squares at once, is made and taken back.
bool GeneratedMoveIsLegal(SearchContext& ctx, PlyRecord* ply, Move move);
