/*
 * Reads finished books back and describes them as text. ListPosition shows the records of one
 * position beside the share each move gets in every mode, taken from the engine's own candidate
 * lookup. SummarizeBook works out figures for a whole book in one pass over its raw bytes, relying
 * on records of the same position standing next to each other, and SummaryText prints them.
 */
#include "book_inspect.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>

#include "board/position.h"
#include "book/book.h"
#include "file_text.h"
#include "san.h"

namespace velmora::book {

namespace {

std::string Percent(int part, int whole) {
    // A dash means the move is never drawn, which differs from a tiny share: 1 of 3000 prints as
    // 0.0%. The test also prevents a division by zero.
    if (whole == 0 || part == 0) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * part / whole);
    return text;
}

// At least one blank, so a long entry never runs into the next column.
std::string Pad(std::string s, size_t width) {
    s.append(s.size() < width ? width - s.size() : 1, ' ');
    return s;
}

}  // namespace

bool ReadBookFile(const std::string& path, std::vector<BookRecord>& records, std::string& why) {
    std::string bytes;
    if (!ReadFileText(path, bytes, why)) return false;
    // Cleared only after a successful read, so on failure the caller's records stay as they were.
    records.clear();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // An incomplete record at the end is skipped without an error; SummarizeBook reports such
    // bytes as trailingBytes.
    for (size_t i = 0; i + kBookRecordBytes <= bytes.size(); i += kBookRecordBytes)
        records.push_back(DecodeBookRecord(data + i));
    return true;
}

std::string ListPosition(const std::string& bookPath, ToolBoard& board) {
    std::vector<BookRecord> all;
    std::string why;
    if (!ReadBookFile(bookPath, all, why)) return "cannot read " + bookPath + ": " + why + "\n";
    const uint32_t key = board.BookKeyOfPosition();
    char head[160];
    std::snprintf(head, sizeof head, "%s\nkey %08x, %s to move\n", board.Fen().c_str(), key,
                  board.Side() == kWhite ? "White" : "Black");
    std::string out = head;

    std::vector<BookRecord> mine;
    std::copy_if(all.begin(), all.end(), std::back_inserter(mine),
                 [&](const BookRecord& r) { return r.key == key; });
    if (mine.empty()) return out + "not in the book\n";

    // What each mode draws from, counted by the engine's lookup itself.
    std::map<std::tuple<int, int, int>, int> perMode[5];
    // Indexed by the mode number itself.
    int totals[5] = {};
    for (int mode = kBookWide; mode <= kBookBest; ++mode) {
        BookCandidates candidates;
        CollectBookCandidates(bookPath, key, mode, candidates);
        totals[mode] = candidates.count;
        for (int i = 0; i < candidates.count; ++i) {
            const BookCandidate& c = candidates.entries[i];
            // A move can fill several candidate entries, and its share is its entries over the
            // total: 11 of 17 prints as 64.7%.
            ++perMode[mode][{c.from, c.to, c.promotion}];
        }
    }

    const std::vector<Move> legal = board.LegalMoves();
    out += "move   san      weight  wide    normal  tourn.  best\n";
    for (const BookRecord& r : mine) {
        // Stays kNoMove if no legal move has the record's squares and promotion; the record is
        // still listed, marked as illegal.
        Move move = kNoMove;
        for (Move m : legal)
            if (MoveFrom(m) == r.from && MoveTo(m) == r.to && MovePromotion(m) == r.promotion)
                move = m;
        std::string coordinate = "?";
        // Squares are numbered from 1 to 64. Anything else in the file would index outside the
        // name table, so it is shown as a question mark.
        if (r.from >= 1 && r.from <= 64 && r.to >= 1 && r.to <= 64)
            coordinate = std::string(kSquareNames[r.from]) + kSquareNames[r.to];
        // The mask keeps the index within 0 to 15, whatever byte the file holds.
        if (r.promotion) coordinate.push_back(kPromotionLetters[r.promotion & 15]);
        std::string line = Pad(coordinate, 7) + Pad(move ? SanText(move, legal) : "(illegal)", 9) +
                           Pad(std::to_string(r.weight), 8);
        // Looking up a move the mode does not draw creates a zero entry, which Percent prints as a
        // dash.
        for (int mode = kBookWide; mode <= kBookBest; ++mode)
            line += Pad(Percent(perMode[mode][{r.from, r.to, r.promotion}], totals[mode]), 8);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

BookSummary SummarizeBook(const std::vector<unsigned char>& bytes) {
    BookSummary s;
    s.records = static_cast<int64_t>(bytes.size() / kBookRecordBytes);
    s.trailingBytes = static_cast<int64_t>(bytes.size() % kBookRecordBytes);
    int64_t counted[5] = {};
    int best = 0, bestCount = 0;
    // Folds the finished position's counts into the maxima and resets them. It must run at every
    // change of key, before the new record is counted.
    auto closePosition = [&]() {
        for (int mode = 1; mode <= 3; ++mode)
            s.mostCandidates[mode] = std::max(s.mostCandidates[mode], counted[mode]);
        s.mostCandidates[4] = std::max<int64_t>(s.mostCandidates[4], best >= 1 ? bestCount : 0);
        std::fill(std::begin(counted), std::end(counted), 0);
        best = bestCount = 0;
    };
    for (int64_t i = 0; i < s.records; ++i) {
        const BookRecord r = DecodeBookRecord(bytes.data() + i * kBookRecordBytes);
        // The first record sets both ends of the range, so the defaults in BookSummary cannot
        // distort it.
        if (i == 0) {
            s.minWeight = s.maxWeight = r.weight;
        }
        if (i > 0) {
            const uint32_t previous =
                DecodeBookRecord(bytes.data() + (i - 1) * kBookRecordBytes).key;
            if (r.key < previous) s.sorted = false;
            // Positions are counted as runs of equal keys, so in an unsorted book a key that comes
            // back later counts again.
            if (r.key != previous) {
                closePosition();
                ++s.positions;
            }
        } else {
            ++s.positions;
        }
        s.minWeight = std::min<int>(s.minWeight, r.weight);
        s.maxWeight = std::max<int>(s.maxWeight, r.weight);
        // Weights below 1 widen the reported range but add no candidates. Weights 11, 6 and 1 give
        // 3 for wide, 18 for normal, 121 + 36 + 1 = 158 for tournament and 1 for best.
        if (r.weight >= 1) {
            counted[1] += 1;
            counted[2] += r.weight;
            counted[3] += r.weight > 1 ? r.weight * r.weight : 1;
            // A heavier move restarts the count of equals, so 5, 5, 3 ends with two best moves.
            if (r.weight > best) best = r.weight, bestCount = 0;
            if (r.weight == best) ++bestCount;
        }
    }
    // No key change follows the last position, so it is closed here.
    closePosition();
    return s;
}

std::string SummaryText(const BookSummary& s) {
    char text[400];
    // The casts are needed because %lld expects long long, while int64_t may be plain long on some
    // platforms.
    std::snprintf(
        text, sizeof text,
        "records %lld\npositions %lld\ntrailing bytes %lld\nsorted %s\n"
        "weights %d ... %d\nmost candidates: wide %lld, normal %lld, tournament %lld, "
        "best %lld\n",
        static_cast<long long>(s.records), static_cast<long long>(s.positions),
        static_cast<long long>(s.trailingBytes), s.sorted ? "yes" : "no", s.minWeight, s.maxWeight,
        static_cast<long long>(s.mostCandidates[1]), static_cast<long long>(s.mostCandidates[2]),
        static_cast<long long>(s.mostCandidates[3]), static_cast<long long>(s.mostCandidates[4]));
    return text;
}

}  // namespace velmora::book
