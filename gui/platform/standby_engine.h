// Stands in for the engine controller until it is wired in: always idle,
// never searches, so the program runs for two players without an engine.
#pragma once

#include "views/clock_readout.h"
#include "views/frame_engine.h"

namespace velmora::platform {

class StandbyEngine final : public views::FrameEngine, public views::ClockReadout {
  public:
    int State() const override { return views::kEngineIdle; }
    bool Request(int, bool) override { return false; }
    void Stop() override {}
    void MoveNow() override {}
    bool PonderHitTest(const chess::GuiMove&) const override { return false; }
    void SetExpectedMove(const chess::GuiMove&) override {}
    void PonderHit() override {}
    bool AcceptEngineMove(std::uint32_t) override { return false; }
    void ClearResults() override {}
    views::EngineSnapshot Snapshot() const override { return {}; }
    std::int32_t HashKB() const override { return 0; }
    void SendParameters() override {}
    void SetMaximumHash(std::int32_t) override {}
    int LevelType() const override { return 2; }

    std::uint32_t UsedMs(int) const override { return 0; }
    std::uint32_t MoveMs(int) const override { return 0; }
    bool Running() const override { return false; }
};

}  // namespace velmora::platform
