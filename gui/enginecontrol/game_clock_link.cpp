/*
 * Turns steps through the game into clock changes; the display, when set, hears of them only after
 * the clock has changed.
 */
#include "enginecontrol/game_clock_link.h"

namespace velmora::enginecontrol {

void GameClockLink::SwitchClock() {
    clock_.Switch(game_.position.whiteToMove ? 1 : 0, game_.playMode == game::Analyse);
    if (display_) display_->ClockChanged();
}

void GameClockLink::GameReset() {
    clock_.Reset();
    if (display_) display_->ClockChanged();
}

}  // namespace velmora::enginecontrol
