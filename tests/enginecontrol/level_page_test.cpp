// The Level page as a model: what shows for each type, what the presets
// fill in and what OK stores.
#include "enginecontrol/level_page.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::enginecontrol {
namespace {

// Drives the page model without a window: a page is built on a game level, opened with the text of
// a level type, and then given the clicks, edits and preset choices a user would make. Visibility
// is checked as whole sets of controls, so a control that shows by mistake fails a test just as a
// missing one does. What OK stores is checked through ApplyTo, which writes to a separate level
// and only when the page is marked as changed. Two tables carry the visibility and storing rules,
// and single tests cover the order of events.
const app::MessageCatalog& English() {
    return app::MessageCatalog::English();
}

std::set<LevelPageControl> Shown(const LevelPage& page) {
    std::set<LevelPageControl> shown;
    // Only the controls that can be hidden are asked about, so the lists and labels that always
    // show must be checked separately.
    for (LevelPageControl c : SwitchedLevelPageControls())
        if (page.Visible(c)) shown.insert(c);
    return shown;
}

const std::set<LevelPageControl> kUnit = {UnitLabel, UnitEdit, UnitUpDown};
const std::set<LevelPageControl> kIncrement = {IncrementLabel, IncrementEdit, IncrementUpDown};
const std::set<LevelPageControl> kControl1 = {
    TimeControl1Group, Moves1Edit, Moves1UpDown, In1Label, Minutes1Edit, Minutes1UpDown, Min1Label};
const std::set<LevelPageControl> kControl2Frame = {TimeControl2Group, AllMoves2Check, In2Label,
                                                   Minutes2Edit,      Minutes2UpDown, Min2Label};
// Kept apart from the frame because "all moves" hides just the move count and its arrows. The
// check box belongs to the frame and stays visible, so the choice can be taken back.
const std::set<LevelPageControl> kMoves2 = {Moves2Edit, Moves2UpDown};
const std::set<LevelPageControl> kControl3Frame = {TimeControl3Group, AllMoves3Check, In3Label,
                                                   Minutes3Edit,      Minutes3UpDown, Min3Label};
const std::set<LevelPageControl> kMoves3 = {Moves3Edit, Moves3UpDown};

std::set<LevelPageControl> Join(std::initializer_list<std::set<LevelPageControl>> parts) {
    std::set<LevelPageControl> all;
    for (const auto& part : parts) all.insert(part.begin(), part.end());
    return all;
}

struct VisibilityCase {
    const char* name;
    int type;
    bool allMoves2, allMoves3;
    std::set<LevelPageControl> shown;
};

class LevelPageVisibilityTest : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(LevelPageVisibilityTest, ShowsTheControlsOfTheType) {
    const VisibilityCase& c = GetParam();
    const CLevel gameLevel;
    LevelPage page(English(), gameLevel);
    page.Open(LevelTypeText(English(), c.type));
    // Both boxes are set for every type, even where they are hidden, and this has to follow Open,
    // which fills the page state from the game's level.
    page.AllMovesClicked(AllMoves2Check, c.allMoves2);
    page.AllMovesClicked(AllMoves3Check, c.allMoves3);
    EXPECT_EQ(Shown(page), c.shown);
    // The lists and their labels always show.
    EXPECT_TRUE(page.Visible(LevelTypeList));
    EXPECT_TRUE(page.Visible(PresetList));
    EXPECT_TRUE(page.Visible(DefaultsLabel));
}

// The third control depends on both boxes: ticking box 3 hides only its move count, while ticking
// box 2 removes the whole third group whatever box 3 says. That is why SecondAllMoves and
// BothAllMoves expect the same set.
INSTANTIATE_TEST_SUITE_P(
    Types, LevelPageVisibilityTest,
    ::testing::Values(
        VisibilityCase{"AverageTime", LevelAvTime, false, false, kUnit},
        VisibilityCase{"Blitz", LevelBlitz, false, false, Join({kUnit, kIncrement})},
        VisibilityCase{"Easy", LevelEasy, false, false, kUnit},
        VisibilityCase{"ThreeControls", LevelTimeControls, false, false,
                       Join({kControl1, kControl2Frame, kMoves2, kControl3Frame, kMoves3})},
        VisibilityCase{"ThirdAllMoves", LevelTimeControls, false, true,
                       Join({kControl1, kControl2Frame, kMoves2, kControl3Frame})},
        // With "all moves" in control 2 there is no third control.
        VisibilityCase{"SecondAllMoves", LevelTimeControls, true, false,
                       Join({kControl1, kControl2Frame})},
        VisibilityCase{"BothAllMoves", LevelTimeControls, true, true,
                       Join({kControl1, kControl2Frame})},
        // Check boxes of a type that does not show them change nothing.
        VisibilityCase{"BlitzWithBoxes", LevelBlitz, true, true, Join({kUnit, kIncrement})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelPageTest, OpeningShowsTheGamesLevelAndItsPresets) {
    CLevel gameLevel;
    gameLevel.SetBlitz(8, 3);
    LevelPage page(English(), gameLevel);
    // Set beforehand to prove that Open clears it; otherwise OK on a page nobody touched would
    // store a level.
    page.changed = true;
    page.Open(u"Blitz");
    EXPECT_TRUE(page.pageOpened);
    EXPECT_FALSE(page.changed);
    EXPECT_EQ(page.levelTypeEntries,
              (std::vector<std::u16string>{u"Time per move", u"Blitz", u"Time controls", u"Easy"}));
    EXPECT_EQ(page.ChosenType(), LevelBlitz);
    EXPECT_EQ(page.state.unitValue, 8);
    EXPECT_EQ(page.state.incrementValue, 3);
    EXPECT_EQ(page.unitLabel, u"Minutes");
    EXPECT_EQ(page.unitRange, (UpDownRange{1, 180}));
    ASSERT_EQ(page.presetEntries.size(), 8u);
    EXPECT_EQ(page.presetEntries[4], u"4'+2\"");
    EXPECT_TRUE(page.state.presetText.empty());  // nothing selected
    EXPECT_EQ(page.LabelText(TimeControl2Group), u"Second time control");
    EXPECT_EQ(page.LabelText(Min3Label), u"min");
}

TEST(LevelPageTest, ChoosingEasyRelabelsTheUnitAndKeepsOnlyItsControls) {
    CLevel gameLevel;
    gameLevel.easyDepth = 4;
    LevelPage page(English(), gameLevel);
    page.Open(u"Time per move");
    EXPECT_EQ(page.unitLabel, u"Seconds");
    // The default three seconds per move, as this test sets only the easy depth.
    EXPECT_EQ(page.state.unitValue, 3);
    page.LevelTypeChosen(u"Easy");
    EXPECT_TRUE(page.changed);
    EXPECT_EQ(page.unitLabel, u"Easy");
    EXPECT_EQ(page.state.unitValue, 4);  // from the game's record
    EXPECT_EQ(page.unitRange, (UpDownRange{1, 6}));
    EXPECT_EQ(Shown(page), kUnit);
    EXPECT_EQ(page.presetEntries.size(), 6u);
}

TEST(LevelPageTest, TimeControlsOfTheGameShowAsTheUserEnteredThem) {
    // The record may hold values the user never typed, so the page derives what it shows. With one
    // control, 40/15 fills all three groups and the stored 60/5 pairs are ignored. With two, the
    // third group copies the second. A stored move count of 0 ticks "all moves" and shows half of
    // the first control's moves instead: 20 for 40, and 1 for a first control of 1 move, where
    // half would round down to 0.
    struct {
        CLevel level;
        LevelPageState expected;  // only the control fields are compared
    } rows[4];
    rows[0].level.SetTimeControls(1, {40, 60, 60}, {15, 5, 5});
    // The first two and last two entries are fillers that the comparison below leaves out.
    rows[0].expected = {{}, {}, false, false, 40, 15, 40, 15, 40, 15, 0, 0};
    rows[1].level.SetTimeControls(2, {40, 0, 60}, {120, 30, 5});
    rows[1].expected = {{}, {}, true, true, 40, 120, 20, 30, 20, 30, 0, 0};
    rows[2].level.SetTimeControls(2, {40, 20, 60}, {120, 60, 5});
    rows[2].expected = {{}, {}, false, false, 40, 120, 20, 60, 20, 60, 0, 0};
    rows[3].level.SetTimeControls(3, {1, 20, 0}, {120, 60, 30});
    rows[3].expected = {{}, {}, false, true, 1, 120, 20, 60, 1, 30, 0, 0};
    for (const auto& row : rows) {
        LevelPage page(English(), row.level);
        page.Open(u"Time controls");
        const LevelPageState& s = page.state;
        const LevelPageState& e = row.expected;
        EXPECT_EQ(std::tie(s.allMoves2, s.allMoves3, s.tcMoves1, s.tcMinutes1, s.tcMoves2,
                           s.tcMinutes2, s.tcMoves3, s.tcMinutes3),
                  std::tie(e.allMoves2, e.allMoves3, e.tcMoves1, e.tcMinutes1, e.tcMoves2,
                           e.tcMinutes2, e.tcMoves3, e.tcMinutes3))
            << row.level.timeControlCount;
    }
}

TEST(LevelPageTest, PresetsFillThePageButNotTheGamesLevel) {
    const CLevel gameLevel;
    LevelPage page(English(), gameLevel);
    page.Open(u"Time controls");
    // The blank at the end is part of this preset's text, and without it the preset would not be
    // found. It has two controls, so the third group is filled with a copy of the second.
    page.PresetChosen(u"40/120',20/60' ");
    EXPECT_TRUE(page.changed);
    EXPECT_EQ(page.state.tcMoves3, page.state.tcMoves2);
    EXPECT_EQ(page.state.tcMinutes3, page.state.tcMinutes2);
    EXPECT_EQ(page.state.tcMoves2, 20);
    EXPECT_FALSE(page.state.allMoves2);
    EXPECT_FALSE(page.state.allMoves3);

    page.PresetChosen(u"40/120',20/60',all/30'");
    EXPECT_TRUE(page.state.allMoves3);
    EXPECT_EQ(page.state.tcMoves3, 20);  // half of the first control's moves
    EXPECT_EQ(page.state.tcMinutes3, 30);
    EXPECT_FALSE(page.Visible(Moves3Edit));
    // The page works on its own state; choosing presets must leave the game's level at its
    // defaults until OK.
    EXPECT_EQ(gameLevel, CLevel());

    // A text that is no preset changes nothing further.
    const LevelPageState before = page.state;
    page.PresetChosen(u"7/7'");
    EXPECT_EQ(page.state.tcMoves1, before.tcMoves1);
    EXPECT_EQ(page.state.allMoves3, before.allMoves3);

    page.LevelTypeChosen(u"Blitz");
    page.PresetChosen(u"15'+5\"");
    EXPECT_EQ(page.state.unitValue, 15);
    EXPECT_EQ(page.state.incrementValue, 5);
}

TEST(LevelPageTest, TypeChangeStartsFromTheGamesRecordForThatType) {
    CLevel gameLevel;
    gameLevel.secondsPerMove = 12;
    gameLevel.blitzMinutes = 25;
    LevelPage page(English(), gameLevel);
    page.Open(u"Time per move");
    // This edit is meant to be lost. One edit field serves several types, so each change of type
    // refills it from the game's level: 25 minutes for blitz, then 12 seconds again rather than
    // 99.
    page.EditChanged(UnitEdit, 99);
    page.LevelTypeChosen(u"Blitz");
    EXPECT_EQ(page.state.unitValue, 25);
    page.LevelTypeChosen(u"Time per move");
    EXPECT_EQ(page.state.unitValue, 12);
}

struct ApplyCase {
    const char* name;
    int type;
    LevelPageState state;
    // Word order: type, seconds per move, blitz minutes, increment, easy depth, number of time
    // controls, then moves and minutes for each of the three controls.
    std::array<std::int32_t, 12> words;  // the record the game's default level becomes
};

class LevelPageApplyTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(LevelPageApplyTest, StoresTheLevel) {
    const ApplyCase& c = GetParam();
    const CLevel shown;
    LevelPage page(English(), shown);
    page.Open(LevelTypeText(English(), c.type));
    // The case replaces the whole state, including the type text that ApplyTo needs to know which
    // fields to store. The text set by Open is therefore saved and put back.
    const std::u16string typeText = page.state.levelTypeText;
    page.state = c.state;
    page.state.levelTypeText = typeText;
    // Assigning the state directly does not mark the page, and an unmarked page stores nothing.
    page.changed = true;
    CLevel level;
    ASSERT_TRUE(page.ApplyTo(level));
    EXPECT_EQ(level.Words(), c.words);
}

LevelPageState Unit(int unit, int increment = 0) {
    LevelPageState s;
    s.unitValue = unit;
    s.incrementValue = increment;
    return s;
}

// Each m is a number of moves and the n after it the minutes for them.
LevelPageState Controls(bool all2, bool all3, int m1, int n1, int m2, int n2, int m3, int n3) {
    LevelPageState s;
    s.allMoves2 = all2;
    s.allMoves3 = all3;
    s.tcMoves1 = m1, s.tcMinutes1 = n1, s.tcMoves2 = m2, s.tcMinutes2 = n2;
    s.tcMoves3 = m3, s.tcMinutes3 = n3;
    return s;
}

// Values are brought into range first: 0 blitz minutes become 1, an increment of 75 becomes 60,
// and 500 seconds per move become 300. The number of controls then follows from the contents:
// three equal groups count as one, a third equal to the second or an "all moves" second gives two,
// anything else three. "All moves" is stored as 0 moves. Groups past the count are still written,
// as the 7, 7 in SecondAllMovesMakesTwo shows.
INSTANTIATE_TEST_SUITE_P(
    Rules, LevelPageApplyTest,
    ::testing::Values(
        ApplyCase{"BlitzZeroMinutesIsOne",
                  LevelBlitz,
                  Unit(0, 75),
                  {1, 3, 1, 60, 1, 1, 60, 5, 60, 5, 60, 5}},
        ApplyCase{"AverageTimeAtMost300",
                  LevelAvTime,
                  Unit(500),
                  {2, 300, 5, 0, 1, 1, 60, 5, 60, 5, 60, 5}},
        ApplyCase{"EasyAtLeastOne", LevelEasy, Unit(0), {3, 3, 5, 0, 1, 1, 60, 5, 60, 5, 60, 5}},
        ApplyCase{"ThreeIdenticalAreOne",
                  LevelTimeControls,
                  Controls(false, false, 40, 15, 40, 15, 40, 15),
                  {4, 3, 5, 0, 1, 1, 40, 15, 40, 15, 40, 15}},
        ApplyCase{"SecondAllMovesMakesTwo",
                  LevelTimeControls,
                  Controls(true, false, 40, 120, 20, 30, 7, 7),
                  {4, 3, 5, 0, 1, 2, 40, 120, 0, 30, 7, 7}},
        ApplyCase{"ThirdLikeSecondMakesTwo",
                  LevelTimeControls,
                  Controls(false, false, 40, 120, 20, 60, 20, 60),
                  {4, 3, 5, 0, 1, 2, 40, 120, 20, 60, 20, 60}},
        ApplyCase{"ThirdDiffersMakesThree",
                  LevelTimeControls,
                  Controls(false, false, 40, 120, 20, 60, 10, 30),
                  {4, 3, 5, 0, 1, 3, 40, 120, 20, 60, 10, 30}},
        ApplyCase{"ThirdAllMovesMakesThree",
                  LevelTimeControls,
                  Controls(false, true, 40, 120, 20, 60, 20, 30),
                  {4, 3, 5, 0, 1, 3, 40, 120, 20, 60, 0, 30}},
        // Minutes at least 1; a control before the last never stands for all moves.
        ApplyCase{"MinutesAndMovesRepaired",
                  LevelTimeControls,
                  Controls(false, false, 0, 0, 0, 0, 5, 0),
                  {4, 3, 5, 0, 1, 3, 1, 1, 1, 1, 5, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelPageTest, OkWithoutChangesStoresNothing) {
    CLevel gameLevel;
    gameLevel.SetBlitz(30, 0);
    LevelPage page(English(), gameLevel);
    page.Open(u"Blitz");
    CLevel target = gameLevel;
    // Makes the target differ from the page, so a store that should not happen would be seen as 30
    // replacing 7.
    target.blitzMinutes = 7;
    EXPECT_FALSE(page.ApplyTo(target));
    EXPECT_EQ(target.blitzMinutes, 7);
    page.EditChanged(IncrementEdit, 4);
    EXPECT_TRUE(page.ApplyTo(target));
    // One edit stores the whole type, not just the edited field: the page's 30 minutes now
    // overwrite the 7 along with the new increment.
    EXPECT_EQ(target.blitzMinutes, 30);
    EXPECT_EQ(target.incrementSeconds, 4);
}

}  // namespace
}  // namespace velmora::enginecontrol
