// Whole games without a window: the engine controller plays one side (or
// both) with the game record, the level and the clock doing their real
// work, the way the main frame drives them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "enginecontrol/level.h"

namespace velmora::play {

struct MatchOptions {
    enginecontrol::CLevel level;
    std::string levelText;
    int games = 1;
    // Empty: the controller plays both sides. Otherwise the opponent's
    // command line, for example {"/usr/games/stockfish"}.
    std::vector<std::string> opponent;
    std::vector<std::string> opponentOptions;  // "Name=Value", sent as setoption
    bool ponder = true;                        // permanent brain against an opponent
    int maxPlies = 400;                        // then the game is adjudicated a draw
    std::filesystem::path engineDirectory;     // book and learning file
    std::filesystem::path pgnFile;             // empty: no PGN written
    bool verbose = false;
};

struct MatchFigures {
    int games = 0;
    int wins = 0, draws = 0, losses = 0;  // from the controller's side (self play: White's)
    int illegalMoves = 0;                 // by the controller
    int opponentIllegalMoves = 0;
    int stalls = 0;             // no move within the limit
    int stalePostsRefused = 0;  // posts for a stopped or replaced request
    int timeLosses = 0;         // by the controller
    int opponentTimeLosses = 0;
    int levelChecks = 0;
    int levelDisagreements = 0;  // the engine was given other calls than clock and level say
    int ponderHits = 0, ponderMisses = 0;
    int engineMoves = 0;
    std::int64_t engineMoveMsTotal = 0;
    std::int64_t engineMoveMsMax = 0;

    bool Clean() const {
        return illegalMoves == 0 && stalls == 0 && timeLosses == 0 && levelDisagreements == 0;
    }
};

// Plays the games; false when the engine or the opponent could not start.
bool PlayMatch(const MatchOptions& options, MatchFigures& figures, std::string& error);

// A preset text ("3'", "1\"", "40/5'"), or "N'", "N'+M\"", "N\"", "depth N".
bool ParseLevel(const std::string& text, enginecontrol::CLevel& level);

}  // namespace velmora::play
