/*
 * Holds a constant table of ready-made levels and looks entries up by type or by text. A text is
 * both what a list shows and the key for finding the entry again, after which ApplyTo copies its
 * values into a level record. The spans, views and pointers handed out refer to static data, so
 * they stay valid and nobody has to free them.
 */
#include "enginecontrol/level_presets.h"

#include <array>

namespace velmora::enginecontrol {

namespace {

// The braces fill LevelPreset by position, so these four builders depend on the order of its
// fields.
constexpr LevelPreset Blitz(std::string_view text, int minutes, int increment) {
    return {LevelBlitz, text, minutes, increment, 0, {}, {}};
}
constexpr LevelPreset PerMove(std::string_view text, int seconds) {
    return {LevelAvTime, text, seconds, 0, 0, {}, {}};
}
constexpr LevelPreset Easy(std::string_view text, int depth) {
    return {LevelEasy, text, depth, 0, 0, {}, {}};
}
constexpr LevelPreset Controls(std::string_view text, int count, std::array<int, 3> moves,
                               std::array<int, 3> minutes) {
    return {LevelTimeControls, text, 0, 0, count, moves, minutes};
}

// Unused controls repeat the last one used, as the page shows them.
constexpr std::array kPresets = {
    Blitz("3'", 3, 0),
    Blitz("5'", 5, 0),
    Blitz("15'", 15, 0),
    Blitz("30'", 30, 0),
    Blitz("4'+2\"", 4, 2),
    Blitz("8'+3\"", 8, 3),
    Blitz("15'+5\"", 15, 5),
    Blitz("90'+30\"", 90, 30),
    PerMove("1\"", 1),
    PerMove("3\"", 3),
    PerMove("5\"", 5),
    PerMove("10\"", 10),
    PerMove("15\"", 15),
    PerMove("30\"", 30),
    PerMove("60\"", 60),
    Easy("1", 1),
    Easy("2", 2),
    Easy("3", 3),
    Easy("4", 4),
    Easy("5", 5),
    Easy("6", 6),
    Controls("60/5'", 1, {60, 60, 60}, {5, 5, 5}),
    Controls("40/5'", 1, {40, 40, 40}, {5, 5, 5}),
    Controls("40/15'", 1, {40, 40, 40}, {15, 15, 15}),
    Controls("40/40'", 1, {40, 40, 40}, {40, 40, 40}),
    Controls("40/120',20/60',all/30'", 3, {40, 20, 0}, {120, 60, 30}),
    // The trailing blank is part of the text: it tells this one from a
    // three-control preset in the list.
    Controls("40/120',20/60' ", 2, {40, 20, 20}, {120, 60, 60}),
};

}  // namespace

// Seconds and depth are written without a range check, so the table itself has to stay within what
// the page accepts: 1 to 300 seconds and depth 1 to 6.
void LevelPreset::ApplyTo(CLevel& level) const {
    switch (type) {
        case LevelBlitz:
            level.SetBlitz(value, increment);
            break;
        case LevelAvTime:
            level.levelType = LevelAvTime;
            level.secondsPerMove = value;
            break;
        case LevelEasy:
            level.levelType = LevelEasy;
            level.easyDepth = value;
            break;
        case LevelTimeControls:
            level.SetTimeControls(controls, moves, minutes);
            break;
    }
}

std::span<const LevelPreset> LevelPresets() {
    return kPresets;
}

std::vector<std::string_view> PresetTexts(int type) {
    std::vector<std::string_view> texts;
    for (const LevelPreset& preset : kPresets)
        if (preset.type == type) texts.push_back(preset.text);
    return texts;
}

// The comparison is exact and the first match wins, so texts have to be unique across all types:
// depth 1 and one second per move differ only by the seconds sign.
const LevelPreset* FindPreset(std::string_view text) {
    for (const LevelPreset& preset : kPresets)
        if (preset.text == text) return &preset;
    return nullptr;
}

}  // namespace velmora::enginecontrol
