// What the games say about one move from a position: results and the
// ratings the averages and performances are made of.
#pragma once

#include <cstdint>

#include "game_facts.h"

namespace velmora::server {

// What the games say about one move from the position.
struct MoveCounts {
    std::int64_t whiteWins = 0, draws = 0, blackWins = 0;
    std::int64_t whiteEloSum = 0, whiteEloGames = 0;  // games with White's rating
    std::int64_t blackEloSum = 0, blackEloGames = 0;
    // Games with both ratings, for the performances.
    std::int64_t ratedGames = 0, ratedWhiteEloSum = 0, ratedBlackEloSum = 0;
    std::int64_t ratedWhiteWins = 0, ratedBlackWins = 0;

    std::int64_t Games() const { return whiteWins + draws + blackWins; }
    void Add(const MoveCounts& other);
    // One more game with these facts (a game without a result counts for nothing).
    void Count(const GameFacts& facts);
};

static_assert(sizeof(MoveCounts) == 96);

}  // namespace velmora::server
