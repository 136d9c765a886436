// The positions puzzles are looked for in: every position of an EPD file,
// and the positions of the main line of every game in a PGN file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::tactics {

struct SourcePosition {
    std::string fen;     // six fields
    std::string source;  // the file as named on the command line
    std::string id;      // the EPD "id", or "game 12, after 23... Nf6"
    // From a game: its tags and the place in it (0 for EPD positions).
    std::string white, black, event, site, date, round;
    int game = 0;
    int ply = 0;          // moves made from the game's start
    int lastMoveTo = -1;  // target square (0x88) of the move before, -1 when none
    bool lastMoveCaptured = false;
};

// The positions of one EPD file; false when it cannot be read. Lines that
// hold no readable position are skipped.
bool ReadEpdPositions(const std::filesystem::path& file, const std::string& name,
                      std::vector<SourcePosition>& out);
// Every position from ply `firstPly` on of each game's main line.
bool ReadGamePositions(const std::filesystem::path& file, const std::string& name, int firstPly,
                       std::vector<SourcePosition>& out);

// Leaves the first of every group of positions with the same placement,
// side to move, castling rights and en-passant square.
void DropRepeatedPositions(std::vector<SourcePosition>& positions);

}  // namespace velmora::tactics
