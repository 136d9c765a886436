// A tactics puzzle: a position, the trainee's right moves step by step and
// the defender's replies, as the training reads them from "Tactics.pgn".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chess/gui_move.h"
#include "source_positions.h"
#include "uci_search.h"

namespace velmora::tactics {

struct PuzzleStep {
    // Coordinate moves; the first continues the line, the others are
    // variations that end the puzzle when played.
    std::vector<std::string> right;
    std::string reply;  // the defender's answer to right[0]; empty at the end
};

struct Puzzle {
    std::string fen;
    std::vector<PuzzleStep> steps;
    SourcePosition source;
    // How hard it is: the depth from which the engine's best move stays a
    // right one, and the nodes it had searched then.
    int findDepth = 0;
    std::uint64_t findNodes = 0;
    int difficulty = 0;
};

struct BuildSettings {
    int depth = 12;       // every search that decides a puzzle
    int screenDepth = 6;  // the first look at a source position
    int maxSteps = 5;     // trainee moves at most
};

// A first, shallow look: could this position hold a puzzle?
bool LooksLikePuzzle(const SourcePosition& position, Analyser& engine, int screenDepth);

// The puzzle of a position, or none when its first move is not clearly
// the right one. Lines go on while the trainee's moves stay forced. The
// result passes CheckPuzzle with the same engine and depth.
std::optional<Puzzle> BuildPuzzle(const SourcePosition& position, Analyser& engine,
                                  const BuildSettings& settings);

// Checks a puzzle against the engine at `depth`: every move legal, at every
// step the right moves exactly the engine's best lines and clearly ahead
// of every other move (a last step of mates: exactly the mating moves), the
// first step winning. Empty when it passes, else what failed.
std::string CheckPuzzle(const Puzzle& puzzle, Analyser& engine, int depth);

// The difficulty from the depth the first move is found at and the length
// of the solution: each further trainee move counts as two depths.
int Difficulty(int findDepth, std::size_t steps);

// The engine's form of a move: coordinates, promotion letters in lower case.
std::string EngineText(const chess::GuiMove& move);

}  // namespace velmora::tactics
