// The level record, its engine calls, the clock and the presets.
#include "enginecontrol/level.h"

#include <gtest/gtest.h>

#include "app/app_config.h"
#include "enginecontrol/game_clock.h"
#include "enginecontrol/game_clock_link.h"
#include "enginecontrol/level_presets.h"
#include "enginecontrol_doubles.h"
#include "support/temp_dir.h"

namespace velmora::enginecontrol {
namespace {

using testing::ManualTickClock;
using testing::PlayMoves;
using testing::RecordingLevelSink;

// Follows a level from its twelve-word record to the words the engine receives. Levels are built
// by small helpers, combined with a game clock whose ticks the test moves by hand, and sent to a
// sink that spells out the engine call as text. The same record is then checked in the settings
// file, in its readable description and as the target of each preset. The last part tests the
// clock alone, then linked to a real game, where played and retracted moves switch it and move
// numbers feed the remaining time.
const app::MessageCatalog& English() {
    return app::MessageCatalog::English();
}

std::string Narrow(const std::u16string& text) {
    // Cuts each 16-bit unit down to one char, which is enough here because the expected English
    // texts are plain ASCII.
    return std::string(text.begin(), text.end());
}

CLevel TimeControls(int count, std::array<int, 3> moves, std::array<int, 3> minutes) {
    CLevel level;
    level.SetTimeControls(count, moves, minutes);
    return level;
}

CLevel Blitz(int minutes, int increment) {
    CLevel level;
    level.SetBlitz(minutes, increment);
    return level;
}

TEST(LevelTest, DefaultIsThreeSecondsPerMoveAndSixtyMovesInThreeMinutesToTheEngine) {
    const CLevel level;
    EXPECT_EQ(level.levelType, LevelAvTime);
    EXPECT_EQ(Narrow(level.Describe(English())), "3 seconds per move");
    ManualTickClock ticks;
    GameClock clock(ticks);
    RecordingLevelSink engine;
    level.SendToEngine(clock, WhiteSide, 0, engine);
    // Three seconds per move are sent as a budget of 60 moves: 60 x 3 s = 180 s, or 180000 ms.
    EXPECT_EQ(engine.text, "movestogo 60 wtime 180000 btime 180000");
    // Independent of the clock: an hour used changes nothing.
    clock.SetUsedMs(3600000, 3600000);
    level.SendToEngine(clock, BlackSide, 30, engine);
    EXPECT_EQ(engine.text, "movestogo 60 wtime 180000 btime 180000");
}

struct EngineLineCase {
    const char* name;
    CLevel level;
    int side;
    int movesMade;
    std::uint32_t usedMs;
    std::int64_t remainingSeconds;
    const char* engineLine;  // nullptr: no call at all
};

class EngineLineTest : public ::testing::TestWithParam<EngineLineCase> {};

TEST_P(EngineLineTest, RemainingTimeAndEngineLine) {
    const EngineLineCase& c = GetParam();
    ManualTickClock ticks;
    GameClock clock(ticks);
    // Only the side under test is charged; reading the other side's clock by mistake would give
    // the full time and fail.
    clock.SetUsedMs(c.side == WhiteSide ? c.usedMs : 0, c.side == BlackSide ? c.usedMs : 0);
    EXPECT_EQ(c.level.RemainingSeconds(clock, c.side, c.movesMade), c.remainingSeconds);
    RecordingLevelSink engine;
    c.level.SendToEngine(clock, c.side, c.movesMade, engine);
    if (c.engineLine) {
        EXPECT_EQ(engine.calls, 1);
        EXPECT_EQ(engine.text, c.engineLine);
    } else {
        EXPECT_EQ(engine.calls, 0);
    }
}

CLevel Easy(int depth) {
    CLevel level;
    // Written straight into the fields, so the other types' values stay at their defaults.
    level.levelType = LevelEasy;
    level.easyDepth = depth;
    return level;
}

CLevel Type(int type) {
    CLevel level;
    // Takes any number, which lets the tests try types that do not exist, such as 0 and 9.
    level.levelType = type;
    return level;
}

// In the second of three controls, 45 moves have earned 120 + 60 minutes; 10800 s less 7000 s used
// leaves 3800 s for the 15 moves up to move 60. With two controls the second repeats, so 60 moves
// give 120 + 60 + 60 = 240 minutes. The far overdue blitz case uses 4000000000 ms, more than a
// signed 32-bit number holds, so the used time must not be narrowed to one. Easy and unknown types
// still report a remaining time, counted from five minutes, though the engine is not sent it.
INSTANTIATE_TEST_SUITE_P(
    Levels, EngineLineTest,
    ::testing::Values(
        // 300 - 290 + 10 moves x 2 s.
        EngineLineCase{"BlitzIncrementCreditedPerMove", Blitz(5, 2), BlackSide, 10, 290000, 30,
                       "wtime 30000 btime 30000 winc 2000 binc 2000"},
        EngineLineCase{"BlitzWithoutIncrement", Blitz(3, 0), WhiteSide, 0, 0, 180,
                       "wtime 180000 btime 180000"},
        // A clock past its time is negative; the engine still gets a second.
        EngineLineCase{"BlitzPastItsTime", Blitz(1, 0), WhiteSide, 12, 75000, -15,
                       "wtime 1000 btime 1000"},
        EngineLineCase{"BlitzFarPastItsTime", Blitz(1, 0), WhiteSide, 3, 4000000000u, 60 - 4000000,
                       "wtime 1000 btime 1000"},
        // After 60 moves the third control covers the rest: a game-in call.
        EngineLineCase{"ThreeControlsAllRemainingMoves",
                       TimeControls(3, {40, 20, 0}, {120, 60, 30}), WhiteSide, 60, 0, 210 * 60,
                       "wtime 12600000 btime 12600000"},
        EngineLineCase{"ThreeControlsInTheSecond", TimeControls(3, {40, 20, 0}, {120, 60, 30}),
                       BlackSide, 45, 7000000, 180 * 60 - 7000,
                       "movestogo 15 wtime 3800000 btime 3800000"},
        // One control repeats: after 40 moves, 10 minutes in all and 40 to go.
        EngineLineCase{"OneControlRepeats", TimeControls(1, {40, 0, 0}, {5, 0, 0}), WhiteSide, 40,
                       0, 600, "movestogo 40 wtime 600000 btime 600000"},
        EngineLineCase{"TwoControlsSecondRepeats", TimeControls(2, {40, 20, 0}, {120, 60, 0}),
                       WhiteSide, 60, 0, 240 * 60, "movestogo 20 wtime 14400000 btime 14400000"},
        EngineLineCase{"EasyDepth", Easy(4), WhiteSide, 7, 99000, 5 * 60 - 99, "depth 4"},
        EngineLineCase{"UnknownTypeMakesNoCall", Type(9), WhiteSide, 0, 0, 300, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelTest, MinutesAndMovesToGoOfTwoControls) {
    const CLevel level = TimeControls(2, {40, 20, 0}, {120, 60, 0});
    struct {
        // A control's minutes are credited as soon as the one before is complete: 39 moves have
        // 120 minutes with 1 to go, 40 have 180 with 20 to go. Past move 60 the second control
        // repeats, so 100 moves give 120 + 4 x 60 = 360 minutes. A negative count has earned
        // nothing yet and is 3 moves short of the start.
        int moves, minutes, toGo;
    } const rows[] = {{-3, 0, 3},   {0, 120, 40},  {39, 120, 1},  {40, 180, 20},
                      {59, 180, 1}, {60, 240, 20}, {100, 360, 20}};
    for (const auto& row : rows) {
        EXPECT_EQ(level.MinutesUpTo(row.moves), row.minutes) << row.moves;
        EXPECT_EQ(level.MovesToGo(row.moves), row.toGo) << row.moves;
    }
    const CLevel all = TimeControls(3, {40, 20, 0}, {120, 60, 30});
    EXPECT_EQ(all.MinutesUpTo(60), 210);
    EXPECT_EQ(all.MinutesUpTo(500), 210);
    // Zero means that no further time control is coming, since the last one covers all remaining
    // moves. The engine call then leaves out the move count.
    EXPECT_EQ(all.MovesToGo(60), 0);
}

TEST(LevelTest, DamagedControlsNeverLoopForEver) {
    // A settings file can hold any words; negative moves must end the walk.
    CLevel level;
    // Type 4 with an impossible count of 7 and negative moves in the first two controls. The
    // expected 10 minutes are those of the first control alone: a control without a positive
    // number of moves has to end the walk, as adding it up would never reach move 30.
    level.SetWords({4, 3, 5, 0, 1, 7, -5, 10, -1, 10, 60, 5});
    EXPECT_EQ(level.MinutesUpTo(30), 10);
    EXPECT_EQ(level.MovesToGo(30), 0);
}

TEST(LevelTest, SetTimeControlsAllowsAllMovesOnlyInTheLastControlUsed) {
    // The second control is the last one used, so its 0 moves stay and mean "all moves".
    const CLevel two = TimeControls(2, {40, 0, 0}, {120, 60, 1});
    EXPECT_EQ(two.tcMoves, (std::array<std::int32_t, 3>{40, 0, 0}));
    EXPECT_EQ(two.tcMinutes, (std::array<std::int32_t, 3>{120, 60, 1}));
    EXPECT_EQ(two.timeControlCount, 2);
    EXPECT_EQ(two.levelType, LevelTimeControls);
    // Here the first two controls are followed by another, so their 0 moves become 1, and minutes
    // of 0 and -4 also rise to 1. Only the third control keeps its 0 moves.
    const CLevel three = TimeControls(3, {0, 0, 0}, {0, -4, 30});
    EXPECT_EQ(three.tcMoves, (std::array<std::int32_t, 3>{1, 1, 0}));
    EXPECT_EQ(three.tcMinutes, (std::array<std::int32_t, 3>{1, 1, 30}));
}

TEST(LevelTest, SetBlitzLimitsItsValues) {
    // Word 2 holds the blitz minutes, which stay within 1 to 180; the increment stays within 0 to
    // 60.
    EXPECT_EQ(Blitz(0, -5).Words()[2], 1);
    EXPECT_EQ(Blitz(0, -5).incrementSeconds, 0);
    EXPECT_EQ(Blitz(500, 99).blitzMinutes, 180);
    EXPECT_EQ(Blitz(500, 99).incrementSeconds, 60);
    // Switching the type keeps the other types' fields.
    CLevel level = Easy(5);
    level.SetBlitz(8, 3);
    EXPECT_EQ(level.levelType, LevelBlitz);
    EXPECT_EQ(level.easyDepth, 5);
}

TEST(LevelTest, DescribeEveryType) {
    // One of each unit checks the singular forms, and a level without increment drops the "+"
    // part. Only the controls in use are listed, with 0 moves written as "all". An unknown type
    // gives an empty text.
    struct {
        CLevel level;
        const char* text;
    } const rows[] = {
        {Blitz(5, 2), "Game in 5 minutes + 2 seconds per move"},
        {Blitz(1, 0), "Game in 1 minute"},
        {Blitz(15, 0), "Game in 15 minutes"},
        {[] {
             CLevel l;
             l.secondsPerMove = 1;
             return l;
         }(),
         "1 second per move"},
        {Easy(2), "Easy level, depth 2"},
        {TimeControls(1, {40, 40, 40}, {5, 5, 5}), "40/5'"},
        {TimeControls(2, {40, 20, 20}, {120, 60, 60}), "40/120',20/60'"},
        {TimeControls(2, {40, 0, 0}, {120, 60, 60}), "40/120',all/60'"},
        {TimeControls(3, {40, 20, 0}, {120, 60, 30}), "40/120',20/60',all/30'"},
        {Type(0), ""},
    };
    for (const auto& row : rows) EXPECT_EQ(Narrow(row.level.Describe(English())), row.text);
}

TEST(LevelTest, TravelsInTheSettingsFileAsTwelveWords) {
    test_support::TempDir dir;
    app::AppConfig config(dir.path());
    CLevel level = TimeControls(3, {40, 20, 0}, {120, 60, 30});
    // Written by a configuration with no level attached. Equal lengths show that the record's
    // place is in the file either way, so attaching a level does not shift what follows it.
    const std::string before = app::AppConfig(dir.path()).Serialize();
    config.AttachLevelRecord(&level);
    const std::string bytes = config.Serialize();
    ASSERT_EQ(bytes.size(), before.size());  // the same 48 bytes' place

    app::AppConfig loaded(dir.path());
    CLevel read;
    loaded.AttachLevelRecord(&read);
    ASSERT_TRUE(loaded.Deserialize(bytes));
    // Deserialize fills the attached level through its pointer, so the result is read from the
    // variable itself.
    EXPECT_EQ(read, level);

    // A file cut short changes nothing, not even the level read before the cut.
    CLevel untouched = Easy(6);
    app::AppConfig damaged(dir.path());
    damaged.AttachLevelRecord(&untouched);
    // Six bytes are missing at the end. The untouched level starts as Easy(6), unlike the time
    // controls in the file, so a partial load would be noticed.
    EXPECT_FALSE(damaged.Deserialize(std::string_view(bytes).substr(0, bytes.size() - 6)));
    EXPECT_EQ(untouched, Easy(6));
}

TEST(LevelTest, SerializeWritesLittleEndianWordsInFileOrder) {
    const CLevel level = Blitz(8, 3);
    app::ConfigWriter out;
    level.Serialize(out);
    ASSERT_EQ(out.Bytes().size(), 48u);
    const auto word = [&](int i) {
        const auto* b = reinterpret_cast<const unsigned char*>(out.Bytes().data()) + 4 * i;
        // Puts the word together from single bytes, lowest first, so the check does not depend on
        // the byte order of the machine. The cast to unsigned char keeps bytes from 128 up from
        // turning negative.
        return b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24;
    };
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(word(2), 8);
    EXPECT_EQ(word(3), 3);
    EXPECT_EQ(word(6), 60);
    CLevel back;
    app::ConfigReader in(out.Bytes());
    // The same method reads when given a reader, which keeps the order of the words equal in both
    // directions.
    ASSERT_TRUE(back.Serialize(in));
    EXPECT_EQ(back, level);
}

// --- presets -------------------------------------------------------------------

struct PresetCase {
    const char* text;
    std::array<std::int32_t, 12> words;  // the record a default level becomes
};

class PresetTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetTest, SelectsItsRecord) {
    const LevelPreset* preset = FindPreset(GetParam().text);
    // Stops the test before the pointer is used if the text is not found.
    ASSERT_NE(preset, nullptr);
    CLevel level;
    preset->ApplyTo(level);
    const auto words = level.Words();
    // Type and the fields of that type; the others keep their defaults.
    EXPECT_EQ(words, GetParam().words);
}

// A preset writes all three control pairs, even those past its count: "40/15'" sets 40, 15 three
// times with a count of 1, and the two-control preset repeats 20, 60 in the third pair.
INSTANTIATE_TEST_SUITE_P(
    Presets, PresetTest,
    ::testing::Values(PresetCase{"3'", {1, 3, 3, 0, 1, 1, 60, 5, 60, 5, 60, 5}},
                      PresetCase{"90'+30\"", {1, 3, 90, 30, 1, 1, 60, 5, 60, 5, 60, 5}},
                      PresetCase{"4'+2\"", {1, 3, 4, 2, 1, 1, 60, 5, 60, 5, 60, 5}},
                      PresetCase{"1\"", {2, 1, 5, 0, 1, 1, 60, 5, 60, 5, 60, 5}},
                      PresetCase{"60\"", {2, 60, 5, 0, 1, 1, 60, 5, 60, 5, 60, 5}},
                      PresetCase{"6", {3, 3, 5, 0, 6, 1, 60, 5, 60, 5, 60, 5}},
                      PresetCase{"40/15'", {4, 3, 5, 0, 1, 1, 40, 15, 40, 15, 40, 15}},
                      PresetCase{"40/120',20/60',all/30'",
                                 {4, 3, 5, 0, 1, 3, 40, 120, 20, 60, 0, 30}},
                      PresetCase{"40/120',20/60' ", {4, 3, 5, 0, 1, 2, 40, 120, 20, 60, 20, 60}}));

TEST(PresetListTest, EachTypeListsItsPresetsInOrder) {
    using Texts = std::vector<std::string_view>;
    EXPECT_EQ(PresetTexts(LevelBlitz),
              (Texts{"3'", "5'", "15'", "30'", "4'+2\"", "8'+3\"", "15'+5\"", "90'+30\""}));
    EXPECT_EQ(PresetTexts(LevelAvTime),
              (Texts{"1\"", "3\"", "5\"", "10\"", "15\"", "30\"", "60\""}));
    EXPECT_EQ(PresetTexts(LevelEasy), (Texts{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(PresetTexts(LevelTimeControls), (Texts{"60/5'", "40/5'", "40/15'", "40/40'",
                                                     "40/120',20/60',all/30'", "40/120',20/60' "}));
    EXPECT_TRUE(PresetTexts(7).empty());
    // 8 blitz, 7 per move, 6 easy and 6 time control presets. The total would reveal one filed
    // under some other type.
    EXPECT_EQ(LevelPresets().size(), 27u);
    // The trailing blank is part of the text.
    EXPECT_EQ(FindPreset("40/120',20/60'"), nullptr);
}

// --- the clock -------------------------------------------------------------------

TEST(GameClockTest, SwitchingChargesTheRunningSideAndHandsOver) {
    ManualTickClock ticks;
    GameClock clock(ticks);
    clock.Switch(WhiteSide, false);  // a stopped clock starts for the side to move
    EXPECT_TRUE(clock.running);
    EXPECT_EQ(clock.runningSide, WhiteSide);
    ticks.Advance(1500);
    EXPECT_EQ(clock.UsedMs(WhiteSide), 1500u);
    EXPECT_EQ(clock.MoveMs(WhiteSide), 1500u);
    EXPECT_EQ(clock.UsedMs(BlackSide), 0u);
    // The argument is the side that moves next; the 1500 ms so far are charged to White, whose
    // clock was running.
    clock.Switch(BlackSide, false);
    ticks.Advance(700);
    clock.Switch(WhiteSide, false);
    EXPECT_EQ(clock.UsedMs(WhiteSide), 1500u);
    EXPECT_EQ(clock.UsedMs(BlackSide), 700u);
    // A finished move keeps its time until the same side's next turn begins, which is why White's
    // drops to 0 here and Black's does not.
    EXPECT_EQ(clock.MoveMs(BlackSide), 700u);
    EXPECT_EQ(clock.MoveMs(WhiteSide), 0u);  // White's new move has just begun
    ticks.Advance(200);
    EXPECT_EQ(clock.MoveMs(WhiteSide), 200u);
}

TEST(GameClockTest, AnalyseModeRecordsMoveTimesOnly) {
    ManualTickClock ticks;
    GameClock clock(ticks);
    clock.SetUsedMs(10000, 20000);
    clock.Start(WhiteSide);
    ticks.Advance(4000);
    // With true the switch notes the 4000 ms as White's move time but leaves the 10000 ms used
    // unchanged.
    clock.Switch(BlackSide, true);
    EXPECT_EQ(clock.UsedMs(WhiteSide), 10000u);
    EXPECT_EQ(clock.MoveMs(WhiteSide), 4000u);
    EXPECT_EQ(clock.runningSide, BlackSide);
    // The running side's time shows growing, but a switch does not keep it.
    ticks.Advance(3000);
    EXPECT_EQ(clock.UsedMs(BlackSide), 23000u);
    clock.Switch(WhiteSide, true);
    EXPECT_EQ(clock.UsedMs(BlackSide), 20000u);
}

TEST(GameClockTest, TickDifferencesCrossTheCountersWrap) {
    // The counter stands 256 ticks before its 32-bit wrap. Advancing by 512 leaves it at 0x100,
    // and unsigned subtraction of the start still gives 0x200.
    ManualTickClock ticks(0xFFFFFF00u);
    GameClock clock(ticks);
    clock.Start(BlackSide);
    ticks.Advance(0x200);  // wraps round past zero
    EXPECT_EQ(clock.UsedMs(BlackSide), 0x200u);
    clock.Switch(WhiteSide, false);
    // Index 0 of the stored times belongs to Black.
    EXPECT_EQ(clock.usedMs[0], 0x200u);
}

TEST(GameClockTest, ResetAndRestoredTimes) {
    ManualTickClock ticks;
    GameClock clock(ticks);
    clock.Start(BlackSide);
    ticks.Advance(900);
    clock.Reset();
    EXPECT_FALSE(clock.running);
    EXPECT_EQ(clock.runningSide, BlackSide);  // kept
    EXPECT_EQ(clock.UsedMs(BlackSide), 0u);
    clock.Start(WhiteSide);
    // Setting times while the clock runs gives exact readings here because the ticks stand still
    // in between.
    clock.SetUsedMs(61000, 42000);
    EXPECT_TRUE(clock.running);  // unchanged
    EXPECT_EQ(clock.UsedMs(WhiteSide), 61000u);
    EXPECT_EQ(clock.UsedMs(BlackSide), 42000u);
    EXPECT_EQ(clock.MoveMs(BlackSide), 0u);
}

struct CountingDisplay : ClockDisplay {
    void ClockChanged() override { ++changes; }
    int changes = 0;
};

TEST(GameClockTest, FollowsEveryStepThroughTheGame) {
    ManualTickClock ticks;
    GameClock clock(ticks);
    game::ChessGame game;
    CountingDisplay display;
    GameClockLink link(clock, game, &display);
    // From here on the game reports its steps to the link, which switches the clock and then tells
    // the display.
    game.services.clock = &link;

    PlayMoves(game, "e4");  // the first step starts the clock for the side to move
    EXPECT_TRUE(clock.running);
    EXPECT_EQ(clock.runningSide, BlackSide);
    ticks.Advance(2000);
    PlayMoves(game, "e5");
    EXPECT_EQ(clock.UsedMs(BlackSide), 2000u);
    EXPECT_EQ(clock.runningSide, WhiteSide);
    ticks.Advance(500);
    game.StepBack(false);  // a step back hands the clock over as well
    EXPECT_EQ(clock.UsedMs(WhiteSide), 500u);
    EXPECT_EQ(clock.runningSide, BlackSide);
    // In this mode the next step records Black's 800 ms as move time only, and the total stays at
    // 2000.
    game.playMode = game::Analyse;
    ticks.Advance(800);
    game.StepForward();
    EXPECT_EQ(clock.UsedMs(BlackSide), 2000u);
    EXPECT_EQ(clock.MoveMs(BlackSide), 800u);
    // One change for each step: e4, e5, the step back and the step forward.
    EXPECT_EQ(display.changes, 4);

    game.NewGame();
    EXPECT_FALSE(clock.running);
    EXPECT_EQ(clock.UsedMs(BlackSide), 0u);
    EXPECT_EQ(display.changes, 5);
}

TEST(MovesMadeTest, EachSidesLastMoveNumberOnThePath) {
    game::ChessGame game;
    EXPECT_EQ(MovesMade(game, WhiteSide), 0);
    EXPECT_EQ(MovesMade(game, BlackSide), 0);
    PlayMoves(game, "e4 e5 Nf3");
    EXPECT_EQ(MovesMade(game, WhiteSide), 2);
    EXPECT_EQ(MovesMade(game, BlackSide), 1);
    // Takes back Nf3, so White's last move on the path is number 1 again.
    game.StepBack(false);
    EXPECT_EQ(MovesMade(game, WhiteSide), 1);
    EXPECT_EQ(MovesMade(game, BlackSide), 1);

    game::ChessGame setUp;
    ASSERT_TRUE(setUp.SetupFromFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 30"));
    EXPECT_EQ(MovesMade(setUp, BlackSide), 0);
    PlayMoves(setUp, "Kd7");
    // The value is the move number, not a count of moves played: the position starts at move 30,
    // so one move by Black gives 30. White has not moved on this path and stays at 0.
    EXPECT_EQ(MovesMade(setUp, BlackSide), 30);
    EXPECT_EQ(MovesMade(setUp, WhiteSide), 0);
}

TEST(LevelTest, RemainingSecondsOfAGameCountsTheMovesOnThePath) {
    ManualTickClock ticks;
    GameClock clock(ticks);
    game::ChessGame game;
    PlayMoves(game, "e4 e5 Nf3 Nc6");
    clock.SetUsedMs(10000, 20000);
    const CLevel level = Blitz(5, 2);
    // Each side has made two moves, worth 2 x 2 s of increment: 294 s for White and 284 s for
    // Black.
    EXPECT_EQ(level.RemainingSeconds(clock, game, WhiteSide), 300 - 10 + 4);
    EXPECT_EQ(level.RemainingSeconds(clock, game, BlackSide), 300 - 20 + 4);
}

}  // namespace
}  // namespace velmora::enginecontrol
