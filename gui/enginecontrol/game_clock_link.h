// Ties the game clock to the game record: every step through the game tree
// switches the clock, a new game resets it.
#pragma once

#include "enginecontrol/game_clock.h"
#include "game/chess_game.h"
#include "game/game_services.h"

namespace velmora::enginecontrol {

// Told when the clock changed, so that its view repaints.
class ClockDisplay {
  public:
    virtual ~ClockDisplay() = default;
    virtual void ClockChanged() = 0;
};

class GameClockLink final : public game::GameClockNotifications {
  public:
    GameClockLink(GameClock& clock, const game::ChessGame& game, ClockDisplay* display = nullptr)
        : clock_(clock), game_(game), display_(display) {}

    // Set as the game's services.clock.
    void MovePlayed() override { SwitchClock(); }
    void SideToMoveChanged() override { SwitchClock(); }
    void GameReset() override;

  private:
    void SwitchClock();

    GameClock& clock_;
    const game::ChessGame& game_;
    ClockDisplay* display_;
};

}  // namespace velmora::enginecontrol
