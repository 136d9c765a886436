/*
 * Sums two sets of counts field by field, so tallies gathered separately for the same move can be
 * merged in either order with the same totals.
 */
#include "game_store.h"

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

}  // namespace velmora::server
