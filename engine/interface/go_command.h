// The words of "go" and the level they choose.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "board/types.h"

struct GoRequest {
    bool ponder = false;
    bool infinite = false;
    bool haveMoveTime = false, haveDepth = false, haveNodes = false, haveMate = false;
    bool haveTime = false, haveMovesToGo = false, havePerft = false;
    int32_t moveTime = 0, depth = 0, time = 0, increment = 0, movesToGo = 0, perftDepth = 0;
    std::vector<Move> searchMoves;  // at most kMaxSearchMoves
};

// words[0] is "go". Times and increments count only for the side to move;
// moves after "searchmoves" are read against the game position's board.
GoRequest ParseGoWords(const std::vector<std::string_view>& words, int sideToMove);

// Sets the level by the first rule that applies; with none, the previous
// level stays in force.
void ApplyGoLevel(const GoRequest& request);
