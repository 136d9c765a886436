// Reading a book back: the entries of one position with what each mode makes
// of them, and a summary of the whole file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/book_format.h"
#include "tool_board.h"

namespace velmora::book {

// The whole file as records; false with `why` set when it cannot be read.
bool ReadBookFile(const std::string& path, std::vector<BookRecord>& records, std::string& why);

// A table of the position's book moves: coordinate and SAN text, weight,
// and the share each of the four modes gives the move, as the engine's own
// lookup counts them. Moves not legal in the position are marked.
std::string ListPosition(const std::string& bookPath, ToolBoard& board);

struct BookSummary {
    int64_t records = 0;
    int64_t positions = 0;
    int64_t trailingBytes = 0;  // beyond the last whole record
    bool sorted = true;         // ascending keys, so every position's records adjacent
    int minWeight = 0, maxWeight = 0;
    // The most candidates any position counts, per mode 1 ... 4.
    int64_t mostCandidates[5] = {};
};
BookSummary SummarizeBook(const std::vector<unsigned char>& bytes);

std::string SummaryText(const BookSummary& s);

}  // namespace velmora::book
