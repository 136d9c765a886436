// Counting how often each move is played from each position of the sources
// and turning the counts into sorted, weighted book records.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "book/book_format.h"
#include "source_games.h"
#include "tool_board.h"

namespace velmora::book {

struct BuildOptions {
    // Plies of a game's main line that enter the book; opening-table lines
    // enter whole.
    int gamePlies = 24;
};

struct BuildReport {
    int gamesUsed = 0;
    int duplicateGames = 0;
    int tableLines = 0;
    int unreadMoves = 0;  // lines cut short at a move that could not be read
    int losingOnlyMoves = 0;
    int rareMovesDropped = 0;
};

class BookBuilder {
  public:
    explicit BookBuilder(BuildOptions options = {}) : options_(options) {}

    // Replays a line from the start position and counts its moves; stops at
    // the first token that is no legal move there. Duplicate games (same
    // identity and moves) and repeated table lines count once.
    void Add(const SourceLine& line);

    // Records sorted by key, then by falling weight and the move's squares,
    // so the same sources always give the same bytes. Per position the most
    // played move weighs at most 11 and the others in proportion (at least
    // 1); moves played less than 1/50 as often, and moves only ever lost
    // with, are left out; the weights are lowered together until the
    // position counts at most 369 candidates in every mode.
    std::vector<BookRecord> Build();

    const BuildReport& Report() const { return report_; }

  private:
    struct MoveCounts {
        int64_t played = 0;
        int64_t notLost = 0;  // table lines, wins, draws and unknown results
    };
    using MoveId = std::tuple<uint8_t, uint8_t, uint8_t>;  // from, to, promotion

    BuildOptions options_;
    BuildReport report_;
    std::map<uint32_t, std::map<MoveId, MoveCounts>> positions_;
    std::set<std::string> seen_;
    ToolBoard board_;  // reused: its search context is large
};

// Weights for one position's play counts, in the order given; 0 marks a
// move that is left out. Sum of squares (the mode 3 count) at most 369.
std::vector<int> ScaleWeights(const std::vector<int64_t>& counts);

std::vector<unsigned char> BookBytes(const std::vector<BookRecord>& records);

}  // namespace velmora::book
