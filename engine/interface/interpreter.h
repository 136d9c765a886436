// The command interpreter: one line of the engine's UCI-style command
// language per call. "stop", "ponderhit" and "quit" may arrive from another
// thread while "go" runs; so may any other command: "position" and "go" are
// then ignored, and "setoption" (the hash sizes and "Clear Hash" among its
// options) waits until the search has ended, so that nothing the search
// uses is changed or freed under it.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "board/context.h"

// The deepest "go perft": one ply record per ply, and deeper counts would
// run past them.
constexpr int kMaxPerftDepth = kMaxPly - 1;

// Words separated by runs of blanks (only the blank character).
std::vector<std::string_view> SplitWords(std::string_view line);

// 1 when the first word is a command, 0 for an empty line or any other word.
int ExecuteCommand(std::string_view line);

// Runs `action` now, or when the running search has ended, as "setoption"
// does (for the exports that change what a search uses).
void RunWhenIdle(const std::function<void()>& action);

// Stops a running search and returns when it has ended (before the engine's
// tables are freed). False, with the stop requested, when called from the
// search's own thread (a host's callback): that search is still running.
bool StopSearchAndWait();

// Runs `prepare` while no command runs and no search is running; false, and
// `prepare` not run, during a search.
bool PrepareAnalysis(const std::function<void()>& prepare);

// For tests: runs `inspect` under the command lock, whether a search runs or
// not, so that what it reads is ordered with the deferred commands.
void InspectUnderCommandLock(const std::function<void()>& inspect);
