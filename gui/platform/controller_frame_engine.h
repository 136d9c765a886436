// The engine controller, its level and its clock as the main frame and its
// views see them.
#pragma once

#include "enginecontrol/engine_controller.h"
#include "enginecontrol/game_clock.h"
#include "enginecontrol/level.h"
#include "views/clock_readout.h"
#include "views/frame_engine.h"

namespace velmora::platform {

// Forwards the frame's engine calls to one controller and keeps the level beside it, so the views
// depend on the interface alone. It holds references and no state of its own: both objects must
// outlive it, and changes made to them elsewhere show at once.
class ControllerFrameEngine final : public views::FrameEngine {
  public:
    ControllerFrameEngine(enginecontrol::EngineController& controller, enginecontrol::CLevel& level)
        : controller_(controller), level_(level) {}

    int State() const override { return controller_.State(); }
    // Returns false for a type outside the engine states, otherwise the controller's own answer.
    bool Request(int type, bool threat) override;
    void Stop() override { controller_.Stop(); }
    void MoveNow() override { controller_.MoveNow(); }
    bool PonderHitTest(const chess::GuiMove& move) const override {
        return controller_.PonderHitTest(move);
    }
    void SetExpectedMove(const chess::GuiMove& move) override { controller_.SetExpectedMove(move); }
    void PonderHit() override { controller_.PonderHit(); }
    // The number is the one that came with the engine's posted move; the controller decides
    // whether it still counts.
    bool AcceptEngineMove(std::uint32_t number) override {
        return controller_.AcceptEngineMove(number);
    }
    void ClearResults() override { controller_.ClearResults(); }
    views::EngineSnapshot Snapshot() const override;
    std::int32_t HashKB() const override { return controller_.HashKB(); }
    void SendParameters() override { controller_.SendParameters(); }
    void SetMaximumHash(std::int32_t maxKB) override { controller_.SetMaximumHash(maxKB); }
    int LevelType() const override { return level_.levelType; }
    std::int32_t AffordableHashKB() const override { return controller_.AffordableHashKB(); }
    // Hands out the live level, not a copy, so a reference kept by the caller sees later changes.
    const enginecontrol::CLevel& Level() const override { return level_; }
    // Writes the words into the existing level object, so everyone who holds a reference to it,
    // such as a clock readout built on the same level, reads the new setting.
    void SetLevel(const enginecontrol::CLevel& level) override { level_.SetWords(level.Words()); }

  private:
    enginecontrol::EngineController& controller_;
    enginecontrol::CLevel& level_;
};

// Read-only view of the clock for display. Each call asks the clock, level and game afresh, so
// nothing is cached and a repaint shows the current state; all four referenced objects must
// outlive it.
class GameClockReadout final : public views::ClockReadout {
  public:
    GameClockReadout(const enginecontrol::GameClock& clock, const enginecontrol::CLevel& level,
                     const game::ChessGame& game, const app::MessageCatalog& catalog)
        : clock_(clock), level_(level), game_(game), catalog_(catalog) {}
    std::uint32_t UsedMs(int side) const override { return clock_.UsedMs(side); }
    std::uint32_t MoveMs(int side) const override { return clock_.MoveMs(side); }
    bool Running() const override { return clock_.running; }
    // Taken straight from the clock's field; read it together with Running, which tells whether
    // the clock is going.
    int RunningSide() const override { return clock_.runningSide; }
    int LevelType() const override { return level_.levelType; }
    std::int64_t RemainingSeconds(int side) const override {
        // The remaining time needs all three: the level's rules, the clock's used time and the
        // game.
        return level_.RemainingSeconds(clock_, game_, side);
    }
    std::u16string LevelDescription() const override { return level_.Describe(catalog_); }

  private:
    const enginecontrol::GameClock& clock_;
    const enginecontrol::CLevel& level_;
    const game::ChessGame& game_;
    const app::MessageCatalog& catalog_;
};

}  // namespace velmora::platform
