/*
 * Tallies games for one move: Count takes in one game at a time, and Add merges finished tallies.
 * Both only add, so order does not matter.
 */
#include "move_counts.h"

namespace velmora::server {

void MoveCounts::Add(const MoveCounts& o) {
    whiteWins += o.whiteWins;
    draws += o.draws;
    blackWins += o.blackWins;
    whiteEloSum += o.whiteEloSum;
    whiteEloGames += o.whiteEloGames;
    blackEloSum += o.blackEloSum;
    blackEloGames += o.blackEloGames;
    ratedGames += o.ratedGames;
    ratedWhiteEloSum += o.ratedWhiteEloSum;
    ratedBlackEloSum += o.ratedBlackEloSum;
    ratedWhiteWins += o.ratedWhiteWins;
    ratedBlackWins += o.ratedBlackWins;
}

void MoveCounts::Count(const GameFacts& facts) {
    // Results 0, 1 and 2 are a White win, a draw and a Black win; a larger value leaves even the
    // ratings uncounted.
    if (facts.result > 2) return;
    whiteWins += facts.result == 0;
    draws += facts.result == 1;
    blackWins += facts.result == 2;
    if (facts.whiteElo > 0) whiteEloSum += facts.whiteElo, ++whiteEloGames;
    if (facts.blackElo > 0) blackEloSum += facts.blackElo, ++blackEloGames;
    // White 2400 against an unrated Black (0) adds to White's sum above but nothing here.
    if (facts.whiteElo > 0 && facts.blackElo > 0) {
        ++ratedGames;
        ratedWhiteEloSum += facts.whiteElo;
        ratedBlackEloSum += facts.blackElo;
        ratedWhiteWins += facts.result == 0;
        ratedBlackWins += facts.result == 2;
    }
}

}  // namespace velmora::server
