// The clock view and the engine information in the real main frame: the
// times by level, the loss on time, the side-to-move dot, the engine's lines
// and the buttons that change the number of analysis lines.
#include <QImage>

#include "views/board_test_support.h"
#include "views/clock_double.h"

namespace velmora::views::testing {
namespace {

// Puts values into a fake clock and a fake engine, then reads what the clock view and the engine
// information make of them, as text, pixels or composed lines. Both fixtures build on a frame
// whose context already holds the clock, so a test writes a field and its next call on the view
// sees the new value. Lost time is checked by a direct call followed by Settle, which lets posted
// events arrive, and clicks reach the widgets as real mouse events.
class ClockView : public ClockFrameFixture {
  protected:
    CClockView* Clock() const { return frame->MainView()->Clock(); }
    void Tick() {
        Clock()->CheckTimeLoss();
        Settle();
    }
};

// Times left are in seconds and move times in milliseconds, White before Black; shown holds both
// texts in that order, two spaces apart.
struct ClockCase {
    const char* name;
    int levelType;
    std::int64_t whiteLeft, blackLeft;
    std::uint32_t whiteMoveMs, blackMoveMs;
    const char* shown;
};

// Has to share the namespace of ClockCase: gtest finds it by argument lookup and prints the name
// in place of raw bytes.
void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.name;
}

class ClockTimes : public ClockView, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTimes, ShowTheTimeLeftAtClockLevelsAndTheMoveTimeOtherwise) {
    const ClockCase& c = GetParam();
    clock.levelType = c.levelType;
    clock.remaining = {c.whiteLeft, c.blackLeft};
    clock.moveMs = {c.whiteMoveMs, c.blackMoveMs};
    EXPECT_EQ(Clock()->ShownText().toStdString(), c.shown);
}

// Types 1 and 4 read the seconds left, 2 and 3 the move times. 3725 s is 1 h 2 min 5 s and reads
// 1:02, its seconds dropped; 61000 ms is 1 min 1 s and reads 1:01.
INSTANTIATE_TEST_SUITE_P(
    Levels, ClockTimes,
    ::testing::Values(
        ClockCase{"BlitzBeforeTheFirstMove", 1, 300, 300, 0, 0, "5:00  5:00"},
        ClockCase{"AnHourAndMoreReadsHoursAndMinutes", 4, 3725, 59, 0, 0, "1:02  0:59"},
        ClockCase{"AverageTimeShowsTheMoveTimes", 2, 300, 300, 7400, 61000, "0:07  1:01"},
        ClockCase{"EasyShowsTheMoveTimes", 3, 0, 0, 3000, 0, "0:03  0:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClockView, TheRunningSidesSeparatorBlinksWhileTheEngineWorks) {
    clock.levelType = 1;
    clock.remaining = {299, 300};
    clock.running = true;
    clock.runningSide = 1;
    EXPECT_EQ(Clock()->ShownText(), QStringLiteral("4:59  5:00")) << "the engine is idle";
    engine.state = kEngineThinking;
    EXPECT_EQ(Clock()->ShownText(), QStringLiteral("4 59  5:00"));
    // Only the seconds left change here, from 299 to 298, and the colon returns: the blink follows
    // the clock's value. Black's colon stays throughout, because side 1, White, is running.
    clock.remaining = {298, 300};
    EXPECT_EQ(Clock()->ShownText(), QStringLiteral("4:58  5:00"));
}

TEST_F(ClockView, ALostTimeShowsZeroAndIsAnnouncedOnceWhilePlayGoesOn) {
    clock.levelType = 1;
    // White is three seconds over, and the view must show 0:00 rather than a negative time.
    clock.remaining = {-3, 120};
    EXPECT_EQ(Clock()->ShownText(), QStringLiteral("0:00  2:00"));
    Tick();
    Tick();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.front(), u"White has lost on time.");
    UserMove(Sq("e2"), Sq("e4"));
    EXPECT_EQ(CurrentSan(), "e4") << "the game goes on";
    Tick();
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // A new game may be lost on time again; two people playing never are.
    Trigger(ID_FILE_NEW_GAME);
    // The fake clock still holds -3 after the new game, so a single check must bring the second
    // message.
    Tick();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    Trigger(ID_FILE_NEW_GAME);
    // Set after another new game has made an announcement possible again; otherwise the unchanged
    // count would prove nothing.
    game.playMode = game::HumanHuman;
    Tick();
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(ClockView, TheDotStandsOnTheSideToMove) {
    // Asks for the dot's place at each call, because a move shifts it to the other half of the
    // view.
    const auto dotColour = [this] {
        const QImage image = Clock()->grab().toImage();
        return image.pixelColor(Clock()->SideToMoveDot().center());
    };
    const QRect whiteDot = Clock()->SideToMoveDot();
    EXPECT_LT(whiteDot.center().x(), Clock()->width() / 2);
    EXPECT_EQ(dotColour(), QColor(Qt::white));
    UserMove(Sq("e2"), Sq("e4"));
    EXPECT_GT(Clock()->SideToMoveDot().center().x(), Clock()->width() / 2);
    EXPECT_EQ(dotColour(), QColor(Qt::black));
}

class EngineInfo : public ClockFrameFixture {
  protected:
    EngineInfo() {
        // The tests need a layout that shows the engine information; the first of them asserts
        // that layout 1 does.
        frame->MainView()->ApplyLayout(1);
        Settle();
    }
    CEngineInfoView* Info() const { return frame->MainView()->EngineInfo(); }
    CEngineInfoView::Shown Shown() const { return Info()->Compose(engine.Snapshot()); }
};

TEST_F(EngineInfo, OneLineShowsDepthRootMoveEvalThenTheLineWithNodes) {
    ASSERT_TRUE(Info()->isVisible());
    engine.state = kEngineThinking;
    engine.snapshot.depth = 9;
    engine.snapshot.currentMoveText = "1.Nf3";
    engine.snapshot.currentMoveNumber = 3;
    engine.snapshot.currentMoveCount = 20;
    engine.snapshot.nodes = 123456;
    engine.snapshot.nodesPerSecond = 98765;
    // The line's own depth, 8, differs from the snapshot's 9, so D=8 and Depth=9 prove which of
    // the two each text uses.
    engine.snapshot.lines = {{"+0.25", "1.e4 e5 2.Nf3 ", 8, 25}};
    const CEngineInfoView::Shown shown = Shown();
    EXPECT_EQ(shown.items, QStringList{QStringLiteral("Depth=9  1.Nf3(3/20)  Eval=+0.25")});
    EXPECT_EQ(shown.lines,
              QStringList{QStringLiteral("D=8   1.e4 e5 2.Nf3 \n(123456 nodes, 98765 nodes/s)")});
    EXPECT_TRUE(shown.wrapLines);
}

TEST_F(EngineInfo, PonderingABookMoveAndSeveralLines) {
    engine.state = engine.snapshot.state = kEnginePondering;
    engine.snapshot.expectedMoveText = "1...e5";
    // A book line has depth 0 and no score; it reads Book Move, with neither a D= part nor node
    // counts.
    engine.snapshot.lines = {{"Book", "1...e5 ", 0, kNoEngineScore}};
    CEngineInfoView::Shown shown = Shown();
    EXPECT_EQ(shown.items, QStringList{QStringLiteral("Thinking on 1...e5")});
    EXPECT_EQ(shown.lines, QStringList{QStringLiteral("Book Move 1...e5 ")});

    engine.state = engine.snapshot.state = kEngineAnalysing;
    engine.snapshot.depth = 12;
    engine.snapshot.lines = {{"+0.40", "1.e4 e5 ", 12, 40},
                             {"+0.31", "1.d4 d5 ", 12, 31},
                             {"-0.10", "1.f3 e5 ", 0, -10}};
    shown = Shown();
    EXPECT_EQ(shown.items, QStringList{QStringLiteral("Depth=12  ")}) << "no Eval for many lines";
    EXPECT_EQ(shown.lines,
              (QStringList{QStringLiteral("+0.40\t1.e4 e5 "), QStringLiteral("+0.31\t1.d4 d5 ")}))
        << "a line not searched yet is left out";
    EXPECT_FALSE(shown.wrapLines);
}

struct LinesCase {
    const char* name;
    int lines;
    bool more;
    int after;
};

void PrintTo(const LinesCase& c, std::ostream* out) {
    *out << c.name;
}

class AnalysisLinesButtons : public EngineInfo, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(AnalysisLinesButtons, ChangeTheLinesBetweenOneAndSixAndRestartTheAnalysis) {
    const LinesCase& c = GetParam();
    config.analysisLines = c.lines;
    engine.state = kEngineAnalysing;
    // Drops whatever was recorded earlier, leaving just the calls that the click causes.
    engine.calls.clear();
    const QRect button = c.more ? Info()->MoreLinesButton() : Info()->FewerLinesButton();
    QTest::mouseClick(Info(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(config.analysisLines, c.after);
    // Stop has to come before the new request. The 2 is the type given to Request; a threat
    // request would end in t.
    const std::vector<std::string> restart{"Stop", "Request2"};
    // At the limits, minus with 1 line or plus with 6, the number stays and the running analysis
    // must not be disturbed, so no call is expected.
    EXPECT_EQ(engine.calls, c.after == c.lines ? std::vector<std::string>{} : restart);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalysisLinesButtons,
                         ::testing::Values(LinesCase{"MinusWithOneDoesNothing", 1, false, 1},
                                           LinesCase{"PlusWithSixDoesNothing", 6, true, 6},
                                           LinesCase{"MinusWithSix", 6, false, 5},
                                           LinesCase{"PlusWithOne", 1, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineInfo, TheButtonsWorkOnlyWhileAnalysing) {
    config.analysisLines = 3;
    engine.state = kEngineThinking;
    // Three lines lie between the limits, so a refusal here comes from the engine's state and not
    // from the range.
    QTest::mouseClick(Info(), Qt::LeftButton, {}, Info()->MoreLinesButton().center());
    EXPECT_EQ(config.analysisLines, 3);
    EXPECT_TRUE(engine.calls.empty());
}

}  // namespace
}  // namespace velmora::views::testing
