/*
 * Turns the words of a go command into a request and the request into a search level. Parsing only
 * collects values and flags, reading the game position's board when it meets searchmoves, so the
 * position must be set beforehand. Choosing the level is a separate step that writes the shared
 * search limits, which lets a perft request be parsed without disturbing them.
 */
#include "interface/go_command.h"

#include <string>

#include "board/position.h"
#include "interface/engine_params.h"
#include "search/limits.h"
#include "search/search_entry.h"

GoRequest ParseGoWords(const std::vector<std::string_view>& words, int sideToMove) {
    GoRequest r;
    size_t i = 1;
    // A keyword whose number is missing ends the parsing.
    auto number = [&](int32_t& out) {
        if (i + 1 >= words.size()) return false;
        // Steps onto the number; the loop's own ++i then passes it.
        out = ParseDecimal(words[++i]);
        return true;
    };
    for (; i < words.size(); ++i) {
        std::string_view w = words[i];
        int32_t value = 0;
        if (w == "ponder") {
            r.ponder = true;
        } else if (w == "infinite") {
            r.infinite = true;
        } else if (w == "wtime" || w == "btime") {
            if (!number(value)) break;
            // True for wtime with side 0 and for btime with side 1; the other clock is read past
            // but dropped.
            if ((w == "wtime") == (sideToMove == 0)) {
                r.time = value;
                r.haveTime = true;
            }
        } else if (w == "winc" || w == "binc") {
            if (!number(value)) break;
            if ((w == "winc") == (sideToMove == 0)) r.increment = value;
        } else if (w == "movestogo") {
            if (!number(r.movesToGo)) break;
            r.haveMovesToGo = true;
        } else if (w == "depth") {
            if (!number(r.depth)) break;
            r.haveDepth = true;
        } else if (w == "movetime") {
            if (!number(r.moveTime)) break;
            r.haveMoveTime = true;
        } else if (w == "nodes") {
            if (!number(value)) break;
            r.haveNodes = true;
        } else if (w == "mate") {
            if (!number(value)) break;
            r.haveMate = true;
        } else if (w == "perft") {
            if (!number(r.perftDepth)) break;
            r.havePerft = true;
        } else if (w == "searchmoves") {
            // Takes all remaining words, so searchmoves must come last: in "searchmoves e2e4 depth
            // 5" the depth is tried as a move and sets no level.
            for (++i; i < words.size(); ++i) {
                Move move =
                    ParseMove(std::string(words[i]).c_str(), gamePosition.board, sideToMove);
                if (move != kNoMove && r.searchMoves.size() < kMaxSearchMoves)
                    r.searchMoves.push_back(move);
            }
            break;
        } else {
            // An unknown word ends the parsing; what was read before it still counts.
            break;
        }
    }
    return r;
}

// Rank decides, not word order: "wtime 60000 depth 8" sets a fixed depth of 8 and ignores the
// clock.
void ApplyGoLevel(const GoRequest& r) {
    if (r.infinite) {
        SetLevel(FixedDepth, kInfiniteDepth);
    } else if (r.haveMoveTime) {
        SetLevel(MoveTime, r.moveTime);
    } else if (r.haveDepth) {
        SetLevel(FixedDepth, r.depth);
    } else if (r.haveNodes || r.haveMate) {
        // The node count and mate distance are read but not used.
        SetLevel(FixedDepth, kInfiniteDepth);
    } else if (r.haveTime) {
        if (r.haveMovesToGo) {
            SetLevel(MovesInTime, 0);
            searchLimits.movesToGo = r.movesToGo;
            searchLimits.movesTime = r.time;
            searchLimits.movesIncrement = r.increment;
        } else {
            SetLevel(GameInTime, 0);
            searchLimits.gameTime = r.time;
            searchLimits.gameIncrement = r.increment;
        }
    }
}
