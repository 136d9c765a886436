// The command interpreter: one line of the engine's UCI-style command
// language per call. It keeps no state between calls, so "stop", "ponderhit"
// and "quit" may arrive from another thread while "go" runs.
#pragma once

#include <string_view>
#include <vector>

// Words separated by runs of blanks (only the blank character).
std::vector<std::string_view> SplitWords(std::string_view line);

// 1 when the first word is a command, 0 for an empty line or any other word.
int ExecuteCommand(std::string_view line);
