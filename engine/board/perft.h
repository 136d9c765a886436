// Move-path counting on the search context (for tests, benchmarks and tools).
#pragma once

#include <cstdint>

#include "board/context.h"

// Legal move paths of the given depth from ply. Generates with mode "all" at
// every ply and counts the last ply's legal moves without making them (bulk
// counting); pickers = true walks with the main-search picker instead and
// makes every move.
uint64_t Perft(SearchContext& ctx, PlyRecord* ply, int depth, bool pickers = false);

// Per root move counts: visit(user, move, count) for every legal root move in
// generation order; returns the total. depth >= 1.
using PerftVisit = void (*)(void* user, Move move, uint64_t count);
uint64_t PerftDivide(SearchContext& ctx, PlyRecord* ply, int depth, PerftVisit visit, void* user);
