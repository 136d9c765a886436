/*
 * Turns a level record into the values, labels, ranges and visibility of a set of controls, and
 * turns the edited values back into a record. The chosen type is not held as a number but worked
 * out each time from the level list's text, so that text has to be set before values, visibility
 * and presets are refreshed. Opening, choosing a type and choosing a preset load the state from a
 * record, while edits and ticks change it in place. The game's level is only read here; ApplyTo
 * writes to the record its caller hands in, and only once a reaction has marked the page changed.
 */
#include "enginecontrol/level_page.h"

#include <algorithm>

#include "enginecontrol/level_presets.h"

namespace velmora::enginecontrol {

using app::MessageKey;

namespace {

// The order is shared with visible_: entry i here has its flag at index i there. A control left
// out of this list counts as shown, whatever ShouldShow would say.
constexpr std::array kSwitched = {
    UnitLabel,       UnitEdit,          UnitUpDown,     IncrementLabel,    IncrementEdit,
    IncrementUpDown, TimeControl1Group, Moves1Edit,     Moves1UpDown,      In1Label,
    Minutes1Edit,    Minutes1UpDown,    Min1Label,      TimeControl2Group, AllMoves2Check,
    In2Label,        Minutes2Edit,      Minutes2UpDown, Min2Label,         Moves2Edit,
    Moves2UpDown,    TimeControl3Group, AllMoves3Check, In3Label,          Minutes3Edit,
    Minutes3UpDown,  Min3Label,         Moves3Edit,     Moves3UpDown,
};

// Half of control 1's moves, at least one: what a control of "all moves"
// shows in its moves field.
int HalfMoves(int moves) {
    // Integer division turns 41 into 20 and 1 into 0; the lower bound lifts that 0 to 1, the low
    // end of kMovesRange.
    return std::max(moves / 2, 1);
}

// Copies char by char without decoding, which is right for ASCII only; the preset texts keep to
// that.
std::u16string Widen(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

}  // namespace

// The header sizes visible_ and the returned span by this constant, so adding a switched control
// means changing the list and the constant together.
static_assert(kSwitched.size() == kSwitchedLevelPageControls);

std::span<const LevelPageControl, kSwitchedLevelPageControls> SwitchedLevelPageControls() {
    return kSwitched;
}

// Given the same catalogue, Open accepts the result as its type text, since both use the same
// entries.
std::u16string LevelTypeText(const app::MessageCatalog& catalog, int levelType) {
    switch (levelType) {
        case LevelBlitz:
            return catalog.Text(MessageKey::LevelBlitz);
        case LevelAvTime:
            return catalog.Text(MessageKey::LevelAvTime);
        case LevelEasy:
            return catalog.Text(MessageKey::LevelEasy);
        default:
            return catalog.Text(MessageKey::LevelTimeControls);
    }
}

// Only references are kept, so each later ShowLevel(gameLevel_) shows the fields as the game's
// level holds them at that moment.
LevelPage::LevelPage(const app::MessageCatalog& catalog, const CLevel& gameLevel)
    : catalog_(catalog), gameLevel_(gameLevel) {}

int LevelPage::ChosenType() const {
    const std::u16string& text = state.levelTypeText;
    // Settled first, so that an empty choice can't match a catalogue text that happens to be
    // empty.
    if (text.empty()) return 0;
    if (text == catalog_.Text(MessageKey::LevelAvTime)) return LevelAvTime;
    if (text == catalog_.Text(MessageKey::LevelBlitz)) return LevelBlitz;
    if (text == catalog_.Text(MessageKey::LevelTimeControls)) return LevelTimeControls;
    if (text == catalog_.Text(MessageKey::LevelEasy)) return LevelEasy;
    return 0;
}

// The unit label follows the chosen type, so it has to be fetched again after ShowLevel; the other
// texts don't depend on the type. Edits, up-downs and lists have no text here and give an empty
// string.
std::u16string LevelPage::LabelText(LevelPageControl control) const {
    switch (control) {
        case PlayingLevelLabel:
            return catalog_.Text(MessageKey::PlayingLevel);
        case DefaultsLabel:
            return catalog_.Text(MessageKey::Defaults);
        case UnitLabel:
            return unitLabel;
        case IncrementLabel:
            return u"+ Inc";
        case TimeControl1Group:
            return catalog_.Text(MessageKey::TimeControl1);
        case TimeControl2Group:
            return catalog_.Text(MessageKey::TimeControl2);
        case TimeControl3Group:
            return catalog_.Text(MessageKey::TimeControl3);
        case AllMoves2Check:
        case AllMoves3Check:
            return catalog_.Text(MessageKey::AllMoves);
        case In1Label:
        case In2Label:
        case In3Label:
            return catalog_.Text(MessageKey::MovesInMinutes);
        case Min1Label:
        case Min2Label:
        case Min3Label:
            return catalog_.Text(MessageKey::MinutesShort);
        default:
            return {};
    }
}

void LevelPage::Open(std::u16string_view levelTypeText) {
    pageOpened = true;
    unitLabel = u"Unit";
    levelTypeEntries = {
        catalog_.Text(MessageKey::LevelAvTime), catalog_.Text(MessageKey::LevelBlitz),
        catalog_.Text(MessageKey::LevelTimeControls), catalog_.Text(MessageKey::LevelEasy)};
    // The text is taken over only if it equals one of the four entries. Otherwise it stays empty
    // and ChosenType gives 0: ShowLevel then changes nothing, the unit label stays "Unit" and the
    // preset list is empty.
    state.levelTypeText.clear();
    for (const std::u16string& entry : levelTypeEntries)
        if (entry == levelTypeText) state.levelTypeText = entry;
    ShowLevel(gameLevel_);
    ShowOrHide();
    FillPresets();
    // Reset so that a change from an earlier opening doesn't make ApplyTo store a page nobody has
    // touched since.
    changed = false;
}

// Goes by the type chosen on the page, not by level.levelType, and loads only that type's fields.
// For time controls the unit label and range keep their last values, as that row is hidden then.
void LevelPage::ShowLevel(const CLevel& level) {
    switch (ChosenType()) {
        case LevelAvTime:
            unitLabel = catalog_.Text(MessageKey::Seconds);
            state.unitValue = level.secondsPerMove;
            unitRange = {1, 300};
            break;
        case LevelBlitz:
            unitLabel = catalog_.Text(MessageKey::Minutes);
            state.unitValue = level.blitzMinutes;
            unitRange = {1, 180};
            state.incrementValue = level.incrementSeconds;
            break;
        case LevelEasy:
            unitLabel = catalog_.Text(MessageKey::LevelEasy);
            state.unitValue = level.easyDepth;
            unitRange = {1, 6};
            break;
        case LevelTimeControls:
            ShowTimeControls(level);
            break;
        default:
            break;
    }
}

void LevelPage::ShowTimeControls(const CLevel& level) {
    state.tcMoves1 = level.tcMoves[0];
    state.tcMinutes1 = level.tcMinutes[0];
    // Copies of control 1 are how the page expresses unused controls: ApplyTo counts 1 when both
    // equal control 1 and no box is ticked. A single control of 60 moves in 5 minutes thus fills
    // all three rows and is stored as one control again.
    if (level.timeControlCount <= 1) {
        state.tcMoves2 = state.tcMoves3 = state.tcMoves1;
        state.tcMinutes2 = state.tcMinutes3 = state.tcMinutes1;
        state.allMoves2 = state.allMoves3 = false;
    } else if (level.tcMoves[1] == 0) {
        // Control 2 covers all remaining moves, so nothing can follow it. The hidden move fields
        // get half of control 1's moves, 20 for 40, so that unticking the box reveals a usable
        // number instead of 0.
        state.allMoves2 = state.allMoves3 = true;
        state.tcMinutes2 = state.tcMinutes3 = level.tcMinutes[1];
        state.tcMoves2 = state.tcMoves3 = HalfMoves(state.tcMoves1);
    } else if (level.timeControlCount == 2) {
        // Control 3 mirrors control 2; when these differ from control 1, ApplyTo reads that as a
        // count of 2.
        state.tcMoves2 = state.tcMoves3 = level.tcMoves[1];
        state.tcMinutes2 = state.tcMinutes3 = level.tcMinutes[1];
        state.allMoves2 = state.allMoves3 = false;
    } else {
        // For 40 moves in 120 minutes, 20 in 60 and the rest in 30, this ticks only the box of
        // control 3 and puts 20 in its hidden moves field. ApplyTo turns that back into three
        // controls with moves 40, 20 and 0.
        state.tcMoves2 = level.tcMoves[1];
        state.tcMinutes2 = level.tcMinutes[1];
        state.allMoves2 = false;
        state.tcMinutes3 = level.tcMinutes[2];
        if (level.tcMoves[2] == 0) {
            state.allMoves3 = true;
            state.tcMoves3 = HalfMoves(state.tcMoves1);
        } else {
            state.allMoves3 = false;
            state.tcMoves3 = level.tcMoves[2];
        }
    }
}

// Until the first ShowOrHide the flags are all false, so the switched controls read as hidden.
bool LevelPage::Visible(LevelPageControl control) const {
    for (std::size_t i = 0; i < kSwitched.size(); ++i)
        if (kSwitched[i] == control) return visible_[i];
    return true;
}

bool LevelPage::ShouldShow(LevelPageControl control) const {
    const int type = ChosenType();
    const bool controls = type == LevelTimeControls;
    switch (control) {
        case UnitLabel:
        case UnitEdit:
        case UnitUpDown:
            // Only time controls hide the unit row, so it also shows when no type is recognised.
            return !controls;
        case IncrementLabel:
        case IncrementEdit:
        case IncrementUpDown:
            return type == LevelBlitz;
        case TimeControl1Group:
        case Moves1Edit:
        case Moves1UpDown:
        case In1Label:
        case Minutes1Edit:
        case Minutes1UpDown:
        case Min1Label:
        case TimeControl2Group:
        case AllMoves2Check:
        case In2Label:
        case Minutes2Edit:
        case Minutes2UpDown:
        case Min2Label:
            return controls;
        case Moves2Edit:
        case Moves2UpDown:
            // A ticked box 2 leaves no moves for a later control, so besides this field the whole
            // of control 3 disappears.
            return controls && !state.allMoves2;
        case TimeControl3Group:
        case AllMoves3Check:
        case In3Label:
        case Minutes3Edit:
        case Minutes3UpDown:
        case Min3Label:
            return controls && !state.allMoves2;
        case Moves3Edit:
        case Moves3UpDown:
            return controls && !state.allMoves2 && !state.allMoves3;
        default:
            return true;
    }
}

void LevelPage::ShowOrHide() {
    for (std::size_t i = 0; i < kSwitched.size(); ++i) visible_[i] = ShouldShow(kSwitched[i]);
}

// The chosen preset is dropped along with the old list, as it may belong to another type.
void LevelPage::FillPresets() {
    presetEntries.clear();
    for (std::string_view text : PresetTexts(ChosenType())) presetEntries.push_back(Widen(text));
    state.presetText.clear();
}

// The text has to be stored before the three steps, which all work from ChosenType. Edits that
// were not stored are lost when the user leaves a type and returns to it.
void LevelPage::LevelTypeChosen(std::u16string_view text) {
    changed = true;
    state.levelTypeText = std::u16string(text);
    // Each type starts from what the game's level holds for it.
    ShowLevel(gameLevel_);
    ShowOrHide();
    FillPresets();
}

void LevelPage::PresetChosen(std::u16string_view text) {
    changed = true;
    state.presetText = std::u16string(text);
    std::string narrow;
    // No preset text contains a '?', so a text with any non-ASCII character fails the lookup
    // instead of matching by a truncated code.
    for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    const LevelPreset* preset = FindPreset(narrow);
    if (!preset) return;
    // The preset fills a scratch record, so the game's level stays as it is until the page is
    // stored. ShowLevel reads only the fields of the page's type, so the preset has to be of that
    // type, as those listed by FillPresets are.
    CLevel level;
    preset->ApplyTo(level);
    ShowLevel(level);
    ShowOrHide();
}

// Each box keeps its own flag: ticking box 2 hides box 3 but leaves its tick for when control 3
// shows again.
void LevelPage::AllMovesClicked(LevelPageControl box, bool checked) {
    changed = true;
    if (box == AllMoves2Check) state.allMoves2 = checked;
    if (box == AllMoves3Check) state.allMoves3 = checked;
    ShowOrHide();
}

// Values are taken as they come; seconds per move and depth are brought into range only in
// ApplyTo.
void LevelPage::EditChanged(LevelPageControl edit, int value) {
    changed = true;
    switch (edit) {
        case UnitEdit:
            state.unitValue = value;
            break;
        case IncrementEdit:
            state.incrementValue = value;
            break;
        case Moves1Edit:
            state.tcMoves1 = value;
            break;
        case Minutes1Edit:
            state.tcMinutes1 = value;
            break;
        case Moves2Edit:
            state.tcMoves2 = value;
            break;
        case Minutes2Edit:
            state.tcMinutes2 = value;
            break;
        case Moves3Edit:
            state.tcMoves3 = value;
            break;
        case Minutes3Edit:
            state.tcMinutes3 = value;
            break;
        default:
            break;
    }
}

bool LevelPage::ApplyTo(CLevel& level) const {
    if (!changed) return false;
    const LevelPageState& s = state;
    switch (ChosenType()) {
        case LevelBlitz:
            level.SetBlitz(s.unitValue, s.incrementValue);
            return true;
        case LevelAvTime:
            // The bounds here and for the depth repeat those ShowLevel puts in unitRange and have
            // to change with them.
            level.secondsPerMove = std::clamp(s.unitValue, 1, 300);
            level.levelType = LevelAvTime;
            return true;
        case LevelEasy:
            level.easyDepth = std::clamp(s.unitValue, 1, 6);
            level.levelType = LevelEasy;
            return true;
        case LevelTimeControls: {
            // The state holds no count, so it is deduced from which rows differ. With 40 moves in
            // 120 minutes, then 20 in 60 twice, same2 is false and gives 2, and control 3 equals
            // control 2, so it stays 2; with 30 minutes in control 3 it becomes 3.
            const bool same2 = s.tcMoves2 == s.tcMoves1 && s.tcMinutes2 == s.tcMinutes1;
            const bool same3 = s.tcMoves3 == s.tcMoves1 && s.tcMinutes3 == s.tcMinutes1;
            const bool third3Differs = s.tcMoves3 != s.tcMoves2 || s.tcMinutes3 != s.tcMinutes2;
            int count = 1;
            if (s.allMoves2 || s.allMoves3 || !same2 || !same3) {
                count = 2;
                if (!s.allMoves2 && (third3Differs || s.allMoves3)) count = 3;
            }
            // A ticked box is passed on as 0 moves. The count ends at control 2 when its box is
            // ticked and at 3 when only box 3 is, so among the used controls that 0 stands in the
            // last one, where SetTimeControls keeps it.
            const std::array<int, 3> moves = {s.tcMoves1, s.allMoves2 ? 0 : s.tcMoves2,
                                              s.allMoves3 ? 0 : s.tcMoves3};
            level.SetTimeControls(count, moves, {s.tcMinutes1, s.tcMinutes2, s.tcMinutes3});
            return true;
        }
        default:
            // A type text that is none of the four leaves the record untouched, even on a changed
            // page.
            return false;
    }
}

}  // namespace velmora::enginecontrol
