// Where the search driver asks the opening book for a root move.
#pragma once

#include "board/context.h"

// A book move for the root, or 0. The book itself joins with the book code.
Move LookUpBookMove(SearchContext& ctx, PlyRecord* root);
