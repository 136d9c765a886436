// A game clock whose values a test sets: the clock and notation views read
// the times, the level's type and its description from it.
#pragma once

#include <array>

#include "views/clock_readout.h"
#include "views/frame_fixture.h"

namespace velmora::views::testing {

class FakeClock : public ClockReadout {
  public:
    std::uint32_t UsedMs(int side) const override { return usedMs[Index(side)]; }
    std::uint32_t MoveMs(int side) const override { return moveMs[Index(side)]; }
    bool Running() const override { return running; }
    int RunningSide() const override { return runningSide; }
    int LevelType() const override { return levelType; }
    std::int64_t RemainingSeconds(int side) const override { return remaining[Index(side)]; }
    std::u16string LevelDescription() const override { return description; }

    // Side 1 is White, 0 Black, as the clock counts them.
    static std::size_t Index(int side) { return side == 1 ? 0 : 1; }

    std::array<std::uint32_t, 2> usedMs{};    // White, Black
    std::array<std::uint32_t, 2> moveMs{};    // White, Black
    std::array<std::int64_t, 2> remaining{};  // White, Black
    bool running = false;
    int runningSide = 1;
    int levelType = 2;
    std::u16string description = u"3 seconds per move";
};

}  // namespace velmora::views::testing

namespace velmora::views::testing {

// The main frame with the fake clock in its context: the frame hands its
// views a copy of the context, so the clock is set before the frame exists.
class ClockFrameFixture : public FrameFixture {
  protected:
    ClockFrameFixture() {
        frame.reset();
        context->clock = &clock;
        frame = std::make_unique<CMainFrame>(*context);
        frame->resize(480, 820);
        frame->ShowAndLayout();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    FakeClock clock;
};

}  // namespace velmora::views::testing
