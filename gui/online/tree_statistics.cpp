/*
 * Reads a tree answer, one record of blank-separated tokens per move, into entries and sorts them
 * by a chosen column. LoadTreeStatistics reads the file and hands its text to ParseTreeAnswer,
 * which takes tokens one at a time and stops at the first unreadable move or incomplete record,
 * keeping the entries before it. The result points to the caller's position instead of copying it,
 * so that position must outlive the result; SortTreeStatistics uses it again for the move text and
 * the side to move.
 */
#include "online/tree_statistics.h"

#include <algorithm>
#include <fstream>
#include <limits>

#include "online/online_protocol.h"
#include "online/tree_table.h"

namespace velmora::online {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Splits the answer into tokens one at a time.
class Tokens {
  public:
    // Only a view is kept, and the tokens handed out point into the same text, so its storage must
    // outlive them.
    explicit Tokens(std::string_view text) : text_(text) {}
    bool Next(std::string_view& token) {
        while (at_ < text_.size() && IsSeparator(text_[at_])) ++at_;
        if (at_ == text_.size()) return false;
        const std::size_t start = at_;
        while (at_ < text_.size() && !IsSeparator(text_[at_])) ++at_;
        token = text_.substr(start, at_ - start);
        return true;
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::u16string Widened(std::string_view bytes) {
    return std::u16string(bytes.begin(), bytes.end());
}

void ShowIllegalMove(RequestUi* ui, std::string_view token) {
    if (!ui) return;
    std::u16string text(IllegalMoveText);
    // A token is whatever stands between two separators and may be very long, so the message shows
    // only its beginning.
    if (token.size() > MaxShownTokenLength) {
        text += Widened(token.substr(0, MaxShownTokenLength));
        text += u"...";
    } else {
        text += Widened(token);
    }
    ui->ShowText(text);
}

}  // namespace

// A win counts one and a draw half, seen from the given side: with N() at 10, 4 wins and 3 draws
// give (4 + 1.5) * 100 / 10 = 55. No games give 0, which also avoids a division by zero.
float ScorePercent(const TreeEntry& entry, chess::Colour side) {
    const std::int64_t n = entry.N();
    if (n < 1) return 0.0f;
    const float wins =
        static_cast<float>(side == chess::White ? entry.whiteWinCount : entry.blackWinCount);
    return (wins + static_cast<float>(entry.drawCount) * 0.5f) * 100.0f / static_cast<float>(n);
}

// Reads an optional sign and the digits after it, and ignores the rest: "12x" gives 12, and a
// token without digits counts as 0. The result is then clamped, so it does not tell a malformed
// field from a real value.
std::int64_t ReadClampedInteger(std::string_view token, std::int64_t low, std::int64_t high) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    // Past 2^40 every field is clamped anyway; stop growing there.
    constexpr std::int64_t Ceiling = std::int64_t{1} << 40;
    std::int64_t value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        value = std::min(Ceiling, value * 10 + (token[i] - '0'));
    if (negative) value = -value;
    return std::clamp(value, low, high);
}

TreeLoad ParseTreeAnswer(std::string_view text, const chess::GuiPosition& position,
                         std::int32_t moveNumber, RequestUi* ui) {
    TreeLoad load;
    load.statistics.position = &position;
    load.statistics.moveNumber = moveNumber;
    chess::GuiPosition board = position;  // ReadMoveText tries moves on it
    Tokens tokens(text);
    std::string_view token;
    // An answer without tokens is no error: it gives no entries and leaves the problem field as it
    // was initialised.
    if (!tokens.Next(token)) return load;
    for (;;) {
        TreeEntry entry;
        if (!chess::ReadMoveText(board, token, entry.move)) {
            load.problem = TreeLoadProblem::IllegalMove;
            load.badToken = std::string(token);
            ShowIllegalMove(ui, token);
            break;
        }
        // The move token has already been read, so the array holds one token less than a record.
        std::string_view fields[protocol::TreeRecordTokens - 1];
        bool complete = true;
        for (std::string_view& field : fields)
            if (!tokens.Next(field)) {
                complete = false;
                break;
            }
        // A record cut off by the end of the text is dropped without a message.
        if (!complete) break;
        // The limits match the entry's field types, so the casts below keep the value: a rating of
        // 40000 becomes 32767, and a count of -5 becomes 0.
        constexpr std::int64_t Count = std::numeric_limits<std::int32_t>::max();
        constexpr std::int64_t Low16 = std::numeric_limits<std::int16_t>::min();
        constexpr std::int64_t High16 = std::numeric_limits<std::int16_t>::max();
        // fields[0] is the record's free token.
        entry.whitePerf = static_cast<std::int16_t>(ReadClampedInteger(fields[1], Low16, High16));
        entry.blackPerf = static_cast<std::int16_t>(ReadClampedInteger(fields[2], Low16, High16));
        entry.whiteWinCount = static_cast<std::int32_t>(ReadClampedInteger(fields[3], 0, Count));
        entry.drawCount = static_cast<std::int32_t>(ReadClampedInteger(fields[4], 0, Count));
        entry.blackWinCount = static_cast<std::int32_t>(ReadClampedInteger(fields[5], 0, Count));
        entry.whiteElo = static_cast<std::int16_t>(ReadClampedInteger(fields[6], Low16, High16));
        entry.blackElo = static_cast<std::int16_t>(ReadClampedInteger(fields[7], Low16, High16));
        load.statistics.entries.push_back(entry);
        // The text may end only here, between two records, without losing one; the token read is
        // the next record's move.
        if (!tokens.Next(token)) break;
    }
    return load;
}

TreeLoad LoadTreeStatistics(const std::string& path, const chess::GuiPosition& position,
                            std::int32_t moveNumber, RequestUi* ui, std::uint64_t maxBytes) {
    // Opened at its end, so that tellg gives the size; binary mode keeps the byte count equal to
    // what is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text;
    bool read = false;
    if (in) {
        const std::streamoff size = in.tellg();
        // The size is compared with the limit before the buffer is allocated. A failed tellg gives
        // -1 and is refused as well.
        if (size >= 0 && static_cast<std::uint64_t>(size) <= maxBytes) {
            text.resize(static_cast<std::size_t>(size));
            in.seekg(0);
            read = static_cast<bool>(in.read(text.data(), size));
        }
    }
    if (!read) {
        // Even a failed load carries the position and move number, with no entries.
        TreeLoad load;
        load.statistics.position = &position;
        load.statistics.moveNumber = moveNumber;
        load.problem = TreeLoadProblem::CannotRead;
        if (ui) ui->ShowText(ReadErrorText);
        return load;
    }
    return ParseTreeAnswer(text, position, moveNumber, ui);
}

void SortTreeStatistics(TreeStatistics& statistics, int column,
                        const chess::PieceLetters& letters) {
    // The column is recorded even when there is no position and the entries keep their order.
    statistics.sortColumn = column;
    if (!statistics.position) return;
    auto& entries = statistics.entries;
    if (column == 0) {
        // The move text is written once per entry instead of in every comparison. The pairs hold
        // copies of the entries, so the originals can be overwritten afterwards.
        std::vector<std::pair<std::u16string, TreeEntry>> keyed;
        keyed.reserve(entries.size());
        for (const TreeEntry& e : entries) {
            const std::string san = chess::WriteSan(*statistics.position, e.move, letters);
            keyed.emplace_back(std::u16string(san.begin(), san.end()), e);
        }
        // Descending like the other columns. The piece letters are part of the key, so another set
        // of letters can change the order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = keyed[i].second;
        return;
    }
    const chess::Colour side = statistics.position->SideToMove();
    if (column == 2) {
        // Sorts by the score of the side to move, best first. The sort is stable, so entries with
        // equal scores keep their previous order.
        std::stable_sort(entries.begin(), entries.end(), [side](const auto& a, const auto& b) {
            return ScorePercent(a, side) > ScorePercent(b, side);
        });
        return;
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        return TreeColumnValue(a, column, side) > TreeColumnValue(b, column, side);
    });
}

}  // namespace velmora::online
