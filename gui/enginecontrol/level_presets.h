// The fixed preset levels the Level page offers for each level type. Their
// texts are the program's own, not from the catalogue: '"' is the seconds
// sign and '\'' the minutes sign.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "enginecontrol/level.h"

namespace velmora::enginecontrol {

struct LevelPreset {
    LevelType type;
    std::string_view text;
    int value = 0;                 // minutes, seconds per move or depth
    int increment = 0;             // blitz
    int controls = 0;              // time controls: how many are used
    std::array<int, 3> moves{};    // time controls
    std::array<int, 3> minutes{};  // time controls

    // Sets a record to this preset: blitz and time controls through their
    // setters, the other two types by their field.
    void ApplyTo(CLevel& level) const;
};

// Every preset, in the page's order.
std::span<const LevelPreset> LevelPresets();
// The texts of one type's presets, in order (none for an unknown type).
std::vector<std::string_view> PresetTexts(int type);
// The preset with exactly this text, or null.
const LevelPreset* FindPreset(std::string_view text);

}  // namespace velmora::enginecontrol
