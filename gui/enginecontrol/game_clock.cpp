/*
 * Measures time as differences of a tick counter, without a timer. While a side runs, its current
 * period exists only as startTick: the readers add it to the stored times, and Switch books it
 * before the other side's period begins.
 */
#include "enginecontrol/game_clock.h"

namespace velmora::enginecontrol {

void GameClock::Reset() {
    running = false;
    usedMs = {};
    moveMs = {};
}

void GameClock::Start(int side) {
    runningSide = side ? 1 : 0;
    running = true;
    startTick = ticks_->NowMs();
}

std::uint32_t GameClock::SinceStart(int side) const {
    // Unsigned difference: right across the tick counter's wrap.
    return running && runningSide == (side ? 1 : 0) ? ticks_->NowMs() - startTick : 0;
}

std::uint32_t GameClock::UsedMs(int side) const {
    return usedMs[side ? 1 : 0] + SinceStart(side);
}

std::uint32_t GameClock::MoveMs(int side) const {
    return moveMs[side ? 1 : 0] + SinceStart(side);
}

void GameClock::Switch(int sideToMove, bool analyseMode) {
    if (!running) {
        Start(sideToMove);
        return;
    }
    // One reading both ends this period and begins the next, so no time is lost between the sides.
    const std::uint32_t now = ticks_->NowMs();
    const std::uint32_t spent = now - startTick;
    if (!analyseMode) usedMs[runningSide] += spent;
    moveMs[runningSide] = spent;
    moveMs[runningSide ^ 1] = 0;
    startTick = now;
    runningSide ^= 1;
}

void GameClock::SetUsedMs(std::uint32_t whiteMs, std::uint32_t blackMs) {
    usedMs[1] = whiteMs;
    usedMs[0] = blackMs;
    moveMs = {};
}

}  // namespace velmora::enginecontrol
