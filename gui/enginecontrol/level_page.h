// The "Level" page of the options as a model: what its controls hold, which
// of them show, what the preset list offers, how the page reacts and how OK
// stores it into the game's level. The options dialog puts widgets on it:
// before each reaction it copies its controls into `state` (or reports the
// one that changed), afterwards it shows `state` and the visibility again.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/message_catalog.h"
#include "enginecontrol/level.h"

namespace velmora::enginecontrol {

// The page's controls by their resource ids.
enum LevelPageControl : int {
    PlayingLevelLabel = 1048,
    LevelTypeList = 1003,
    DefaultsLabel = 1085,
    PresetList = 1005,
    UnitLabel = 1007,
    UnitEdit = 1004,
    UnitUpDown = 1006,
    IncrementLabel = 1012,
    IncrementEdit = 1009,
    IncrementUpDown = 1011,
    TimeControl1Group = 1082,
    TimeControl2Group = 1083,
    TimeControl3Group = 1084,
    Moves1Edit = 1010,
    Moves1UpDown = 1013,
    Minutes1Edit = 1014,
    Minutes1UpDown = 1015,
    Moves2Edit = 1018,
    Moves2UpDown = 1019,
    Minutes2Edit = 1020,
    Minutes2UpDown = 1021,
    Moves3Edit = 1024,
    Moves3UpDown = 1025,
    Minutes3Edit = 1026,
    Minutes3UpDown = 1027,
    AllMoves2Check = 1077,
    AllMoves3Check = 1078,
    In1Label = 1017,
    In2Label = 1023,
    In3Label = 1029,
    Min1Label = 1016,
    Min2Label = 1022,
    Min3Label = 1028,
};

// Every control whose visibility the page decides (the lists and their
// labels always show).
inline constexpr std::size_t kSwitchedLevelPageControls = 29;
std::span<const LevelPageControl, kSwitchedLevelPageControls> SwitchedLevelPageControls();

struct UpDownRange {
    int low = 0;
    int high = 0;
    bool operator==(const UpDownRange&) const = default;
};

// The values the controls show.
struct LevelPageState {
    std::u16string levelTypeText;  // the chosen entry of the level list
    std::u16string presetText;     // the chosen entry of the preset list (empty: none)
    bool allMoves2 = false;
    bool allMoves3 = false;
    int tcMoves1 = 0, tcMinutes1 = 0;
    int tcMoves2 = 0, tcMinutes2 = 0;
    int tcMoves3 = 0, tcMinutes3 = 0;
    int unitValue = 0;
    int incrementValue = 0;
};

// The level list's text of a level type (time controls for any other value).
std::u16string LevelTypeText(const app::MessageCatalog& catalog, int levelType);

class LevelPage {
  public:
    static constexpr UpDownRange kMovesRange{1, 100};
    static constexpr UpDownRange kMinutesRange{1, 300};
    static constexpr UpDownRange kIncrementRange{0, 60};

    // The catalogue and the game's level must outlive the page.
    LevelPage(const app::MessageCatalog& catalog, const CLevel& gameLevel);

    // Opening the page with the type text the options hand in.
    void Open(std::u16string_view levelTypeText);

    // The page's steps, also used by the reactions.
    void ShowLevel(const CLevel& level);
    void ShowOrHide();
    void FillPresets();

    // Reactions to the user.
    void LevelTypeChosen(std::u16string_view text);
    void PresetChosen(std::u16string_view text);
    void AllMovesClicked(LevelPageControl box, bool checked);
    void EditChanged(LevelPageControl edit, int value);

    // OK on the options: stores the page into `level` when the page was
    // changed; true when it stored.
    bool ApplyTo(CLevel& level) const;

    // The chosen type (0 when the text is none of the four).
    int ChosenType() const;

    LevelPageState state;
    bool pageOpened = false;
    bool changed = false;

    // What the controls show besides the values.
    std::vector<std::u16string>
        levelTypeEntries;  // LevelAvTime, LevelBlitz, LevelTimeControls, LevelEasy
    std::vector<std::u16string> presetEntries;
    std::u16string unitLabel;
    UpDownRange unitRange{1, 300};
    // As the last ShowOrHide decided.
    bool Visible(LevelPageControl control) const;
    // Texts of the labels and groups set on opening, by control.
    std::u16string LabelText(LevelPageControl control) const;

  private:
    void ShowTimeControls(const CLevel& level);
    bool ShouldShow(LevelPageControl control) const;

    const app::MessageCatalog& catalog_;
    const CLevel& gameLevel_;
    std::array<bool, kSwitchedLevelPageControls> visible_{};
};

}  // namespace velmora::enginecontrol
