// The opening tree of one position as the online service answered it: one
// entry per move with its results and ratings, read from the answer file,
// and sorted by any column of the table that shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chess/gui_move.h"
#include "chess/gui_position.h"
#include "chess/move_text.h"
#include "online/request_ui.h"

namespace velmora::online {

struct TreeEntry {
    chess::GuiMove move;
    std::int32_t whiteWinCount = 0;
    std::int32_t drawCount = 0;
    std::int32_t blackWinCount = 0;
    std::int16_t whiteElo = 0;
    std::int16_t blackElo = 0;
    std::int16_t whitePerf = 0;
    std::int16_t blackPerf = 0;

    // The games after this move (64 bits: three counts near their limit
    // cannot overflow it).
    std::int64_t N() const { return std::int64_t{whiteWinCount} + drawCount + blackWinCount; }
};

// The score of the side in percent, 0 when the entry has no game.
float ScorePercent(const TreeEntry& entry, chess::Colour side);

struct TreeStatistics {
    const chess::GuiPosition* position = nullptr;  // the board's position, not owned
    std::int32_t moveNumber = 1;                   // written before every move of the list
    int sortColumn = 0;                            // the column of the last sort
    std::vector<TreeEntry> entries;                // in answer order until sorted
};

enum class TreeLoadProblem {
    None,
    CannotRead,   // the file could not be read whole (or is larger than the cap)
    IllegalMove,  // a record's move is not legal in the position; entries before it stay
};

struct TreeLoad {
    TreeStatistics statistics;
    TreeLoadProblem problem = TreeLoadProblem::None;
    std::string badToken;  // the move token that could not be read
};

// The largest answer file read.
inline constexpr std::uint64_t MaxTreeAnswerBytes = 64ull << 20;
// The longest part of a bad token shown in the message.
inline constexpr std::size_t MaxShownTokenLength = 64;

inline constexpr std::u16string_view ReadErrorText = u"Unexpected error reading temp file!";
inline constexpr std::u16string_view IllegalMoveText = u"Illegal Move sent!\n";

// Reads the answer's records of nine tokens (move, ignored, White's perf,
// Black's perf, White wins, draws, Black wins, White's Elo, Black's Elo),
// separated by blanks, tabs and line ends. A move the position does not
// allow stops the reading; a last record with fewer than nine tokens is
// dropped. Numbers are read as atoi does and clamped to their field (counts
// to 0 ... 2^31 - 1, ratings to 16 bits). Shows the read error or the
// illegal-move text through `ui` when it is given.
TreeLoad ParseTreeAnswer(std::string_view text, const chess::GuiPosition& position,
                         std::int32_t moveNumber, RequestUi* ui = nullptr);
TreeLoad LoadTreeStatistics(const std::string& path, const chess::GuiPosition& position,
                            std::int32_t moveNumber, RequestUi* ui = nullptr,
                            std::uint64_t maxBytes = MaxTreeAnswerBytes);

// Reorders the entries by the column (0 ... 9), largest first; equal keys
// keep their order, so sorting a column again changes nothing. Column 0
// sorts by the move's SAN (with `letters`, compared as 16-bit units).
void SortTreeStatistics(TreeStatistics& statistics, int column,
                        const chess::PieceLetters& letters = chess::EnglishPieceLetters());

// The atoi reading of one token, clamped to [low, high].
std::int64_t ReadClampedInteger(std::string_view token, std::int64_t low, std::int64_t high);

}  // namespace velmora::online
