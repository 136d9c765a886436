// The engine options as a UCI host sees them. The engine publishes no option
// list through its exports, so the tool carries the descriptions itself; a
// test holds them against the engine's own table.
#pragma once

#include <string>
#include <vector>

struct UciOption {
    std::string name;
    std::string type;  // "check", "spin", "combo" or "button"
    std::string defaultValue;
    int min = 0, max = 0;           // spin only
    std::vector<std::string> vars;  // combo only
};

// Hash size handed to the engine at start, in kilobytes.
constexpr int kStartHashKB = 16384;

const std::vector<UciOption>& UciOptions();

// "option name ... type ..." as UCI writes it.
std::string OptionLine(const UciOption& option);
