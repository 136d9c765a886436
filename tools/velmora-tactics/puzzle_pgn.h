// Puzzles as games of "Tactics.pgn": each game starts at the puzzle's
// position (SetUp and FEN tags) and holds the right moves with the
// defender's replies as its main line, further right moves as variations.
// The tags name where the position came from and how hard it is.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "puzzle.h"

namespace velmora::tactics {

// The game text of puzzle `number` (CR LF line ends); `checkedBy` names the
// engine and depth that decided it.
std::string FormatPuzzle(const Puzzle& puzzle, int number, const std::string& checkedBy);

struct ReadPuzzle {
    Puzzle puzzle;
    int number = 0;     // the game's place in the file
    std::string error;  // what in the game is not a puzzle; empty when it is one
};
// Every game of a puzzle file; false when the file cannot be read.
bool ReadPuzzleFile(const std::filesystem::path& file, std::vector<ReadPuzzle>& out);

}  // namespace velmora::tactics
