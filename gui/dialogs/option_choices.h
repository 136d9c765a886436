// The options' lists in their order, each entry a catalogue text and the
// number it stands for, with the entry a value without one of its own shows.
#pragma once

#include <array>

#include "dialogs/choice_combo.h"

namespace velmora::dialogs {

using app::MessageKey;

inline constexpr std::array<OptionChoice, 4> kAnimationChoices = {{
    {MessageKey::AnimationOff, 0},
    {MessageKey::AnimationFast, 1},
    {MessageKey::AnimationNormal, 20},
    {MessageKey::AnimationSlow, 50},
}};
inline constexpr int kAnimationFallback = 0;

inline constexpr std::array<OptionChoice, 3> kReplayChoices = {{
    {MessageKey::ReplaySpeedFast, 250},
    {MessageKey::ReplaySpeedNormal, 1200},
    {MessageKey::ReplaySpeedSlow, 2800},
}};
inline constexpr int kReplayFallback = 1200;

inline constexpr std::array<OptionChoice, 4> kNewMoveChoices = {{
    {MessageKey::AddMoveAsk, 0},
    {MessageKey::AddMoveOverwrite, 1},
    {MessageKey::AddMoveAddLine, 2},
    {MessageKey::AddMoveAddMainLine, 3},
}};
inline constexpr int kNewMoveFallback = 0;

inline constexpr std::array<OptionChoice, 3> kPlayerChoices = {{
    {MessageKey::CompHuman, 0},
    {MessageKey::HumanHuman, 1},
    {MessageKey::Analyse, 2},
}};
inline constexpr int kPlayerFallback = 0;

inline constexpr std::array<OptionChoice, 5> kBookChoices = {{
    {MessageKey::BookBest, 4},
    {MessageKey::BookTournament, 3},
    {MessageKey::BookNormal, 2},
    {MessageKey::BookWide, 1},
    {MessageKey::BookOff, 0},
}};
inline constexpr int kBookFallback = 2;

}  // namespace velmora::dialogs
