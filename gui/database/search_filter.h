// The criteria of a game search, used by the local search over a database's
// headers and by the online search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game_header.h"

namespace velmora::database {

enum EloApplies : std::int32_t {
    EloBoth = 0,
    EloWhite = 1,
    EloBlack = 2,
    EloEitherSide = 3,
};

struct SearchFilter {
    std::string white;  // name prefixes, compared without regard to case
    std::string black;
    std::int32_t ignoreColors = 1;  // the two names may stand on either side
    std::string event;
    std::int32_t yearFrom = -1;  // -1 = open
    std::int32_t yearTo = -1;
    std::int32_t eloFrom = -1;
    std::int32_t eloTo = -1;
    std::int32_t eloApplies = EloBoth;
    std::int32_t whiteWins = 0;  // accepted results; none set = any result
    std::int32_t draw = 0;
    std::int32_t blackWins = 0;
    std::int32_t currentPosition = 0;  // online only: search the position shown
    std::uint32_t positionKey = 0;

    void Clear() { *this = SearchFilter(); }
    // No criterion given; eloApplies is not looked at, and currentPosition
    // only unless `ignorePosition`.
    bool IsEmpty(bool ignorePosition = false) const;
};

// True when the header meets every criterion the filter gives.
bool MatchesFilter(const SearchFilter& filter, const game::GameHeader& header);

// Prefix comparison without regard to ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace velmora::database
