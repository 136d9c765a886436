/*
 * Turns source lines into book records in two stages. Add replays each line on one reused board
 * and tallies its moves under the key of the position they were played from. Build then filters
 * and scales each position's tallies and sorts the result, which BookBytes encodes. Add every line
 * before calling Build, and read the report after it, since Build adds the counts of dropped
 * moves.
 */
#include "book_builder.h"

#include <algorithm>

#include "san.h"

namespace velmora::book {

namespace {

constexpr int64_t kRareDivisor = 50;

bool MoverLost(LineResult result, int side) {
    return (result == LineResult::WhiteWins && side == kBlack) ||
           (result == LineResult::BlackWins && side == kWhite);
}

}  // namespace

void BookBuilder::Add(const SourceLine& line) {
    // Table lines leave out their identity, so equal move lists count once wherever they come
    // from, while two games with equal moves but different identities both count. The prefix keeps
    // a game from hiding a table line.
    std::string identity = (line.fromTable ? "table|" : "game|" + line.identity + "|");
    for (const std::string& m : line.moves) identity += m + " ";
    if (!seen_.insert(identity).second) {
        if (!line.fromTable) ++report_.duplicateGames;
        return;
    }
    if (line.fromTable) {
        ++report_.tableLines;
    } else {
        ++report_.gamesUsed;
    }

    ToolBoard& board = board_;
    board.SetStart();
    const size_t plies = line.fromTable
                             ? line.moves.size()
                             : std::min(line.moves.size(), static_cast<size_t>(options_.gamePlies));
    for (size_t i = 0; i < plies; ++i) {
        const std::vector<Move> legal = board.LegalMoves();
        const Move move = MatchSan(line.moves[i], legal);
        if (move == kNoMove) {
            // The moves before the unreadable one stay counted.
            ++report_.unreadMoves;
            return;
        }
        // Side and key must be read before Play, because the move belongs to the position it
        // leaves.
        const int side = board.Side();
        MoveCounts& c = positions_[board.BookKeyOfPosition()][MoveId{
            static_cast<uint8_t>(MoveFrom(move)), static_cast<uint8_t>(MoveTo(move)),
            static_cast<uint8_t>(MovePromotion(move))}];
        ++c.played;
        if (line.fromTable || !MoverLost(line.result, side)) ++c.notLost;
        board.Play(move);
    }
}

std::vector<int> ScaleWeights(const std::vector<int64_t>& counts) {
    std::vector<int> weights(counts.size(), 0);
    const int64_t most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    if (most <= 0) return weights;
    // Each pass rescales from the original counts with a lower top weight until the squares fit.
    // Four equally played moves give 484 at 11 and 400 at 10, and settle at 9 with 324.
    for (int top = kMaxBookWeight; top >= 1; --top) {
        int64_t squares = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            // Rounded to the nearest step of top, in integers.
            const int64_t c = std::max<int64_t>(counts[i], 0);
            // For counts 100, 50 and 1 with top 11, this gives 11, 6 (5.5 rounded up) and 0.
            int64_t w = (2 * top * c + most) / (2 * most);
            // A move played at least a fiftieth as often as the favourite
            // stays in the book (the defences of the common openings), the
            // rarer ones are left out.
            if (w == 0 && c * kRareDivisor >= most) w = 1;
            weights[i] = static_cast<int>(w);
            squares += w * w;
        }
        if (squares <= kMaxBookCandidates) break;
    }
    return weights;
}

std::vector<BookRecord> BookBuilder::Build() {
    std::vector<BookRecord> records;
    for (const auto& [key, moves] : positions_) {
        std::vector<MoveId> ids;
        std::vector<int64_t> counts;
        for (const auto& [id, c] : moves) {
            // Dropped before scaling, so a move that only lost cannot be the favourite the others
            // are measured against.
            if (c.notLost == 0) {
                ++report_.losingOnlyMoves;
                continue;
            }
            ids.push_back(id);
            // The weight follows how often the move was played; notLost only decides whether it
            // enters at all.
            counts.push_back(c.played);
        }
        const std::vector<int> weights = ScaleWeights(counts);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (weights[i] == 0) {
                ++report_.rareMovesDropped;
                continue;
            }
            const auto [from, to, promotion] = ids[i];
            records.push_back({key, from, to, promotion, static_cast<int8_t>(weights[i])});
        }
    }
    // Weight is compared with a and b swapped, which makes it fall. The move's squares and
    // promotion settle ties, so no two records compare equal and the order is fixed.
    std::sort(records.begin(), records.end(), [](const BookRecord& a, const BookRecord& b) {
        return std::tie(a.key, b.weight, a.from, a.to, a.promotion) <
               std::tie(b.key, a.weight, b.from, b.to, b.promotion);
    });
    return records;
}

std::vector<unsigned char> BookBytes(const std::vector<BookRecord>& records) {
    std::vector<unsigned char> bytes(records.size() * kBookRecordBytes);
    for (size_t i = 0; i < records.size(); ++i)
        EncodeBookRecord(records[i], bytes.data() + i * kBookRecordBytes);
    return bytes;
}

}  // namespace velmora::book
