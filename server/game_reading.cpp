/*
 * Reads one game's PGN text into facts, searchable texts and main-line positions, and fetches
 * bytes from a file at a given offset. ReadGame loads the game into the caller's scratch object,
 * copies the header fields and lets MainLinePositions replay the moves on a fresh board. The
 * offset, length and text ids in the facts keep their defaults here, as the texts themselves are
 * handed back beside them.
 */
#include "game_reading.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "chess/fen_text.h"
#include "chess/text_encoding.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_reader.h"
#include "online/position_code.h"
#include "text_match.h"

namespace velmora::server {

namespace {

// Uses the same folding as filter values, so that texts can be compared byte by byte.
std::string Normalised(std::string_view bytes) {
    return FoldCase(chess::EncodeUtf8(chess::DecodeText(bytes)));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "YYYY.MM.DD" with "??" for an unknown month or day, and its order number;
// empty when the year is not four digits.
std::string NormalDate(std::string_view date, std::uint32_t& order) {
    // Set first, so a date without a year leaves 0 and sorts after the dated games when the newest
    // come first.
    order = 0;
    if (date.size() < 4 || !IsDigit(date[0]) || !IsDigit(date[1]) || !IsDigit(date[2]) ||
        !IsDigit(date[3]))
        return {};
    std::string out(date.substr(0, 4));
    std::uint32_t year = static_cast<std::uint32_t>(std::stoi(out));
    std::uint32_t parts[2] = {0, 0};
    std::size_t at = 4;
    for (std::uint32_t& part : parts) {
        out += '.';
        if (at < date.size() && date[at] == '.') ++at;
        std::size_t digits = 0;
        std::uint32_t value = 0;
        while (at < date.size() && IsDigit(date[at]) && digits < 2) {
            value = value * 10 + static_cast<std::uint32_t>(date[at] - '0');
            ++at;
            ++digits;
        }
        // A part of 0, as in 2021.00.00, counts as unknown.
        if (digits > 0 && value > 0) {
            out += static_cast<char>('0' + value / 10);
            out += static_cast<char>('0' + value % 10);
            part = value;
        } else {
            out += "??";
            while (at < date.size() && date[at] != '.') ++at;
        }
    }
    order = year * 10000 + std::min(parts[0], 99u) * 100 + std::min(parts[1], 99u);
    return out;
}

// The distinct positions of the game's main line, first arrivals only. The
// game was read to its end; its moves are played again on a plain board
// from its start.
void MainLinePositions(const game::ChessGame& chessGame, std::uint32_t gameNumber,
                       std::vector<LinePosition>& line) {
    line.clear();
    chess::GuiPosition p;
    if (chessGame.header.fen.empty()) {
        p.SetStartPosition();
    } else if (!chess::ReadFen(p, chessGame.header.fen)) {
        // Without a start position there is nothing to replay, and the line stays empty.
        return;
    }
    std::uint32_t ply = 0;
    for (const game::MoveNode* node = &chessGame.tree.Root();; node = node->firstChild, ++ply) {
        const auto codes = online::BothPositionCodes(p);
        // The positions reached so far are kept.
        if (!codes) break;
        const game::MoveNode* next = node->firstChild;
        // A null move is stored as NoNextMove, yet the loop goes on past it.
        const std::uint16_t move = next && !next->move.IsNull() ? PackMove(next->move) : NoNextMove;
        LinePosition position;
        position.entry.key = PlacementKey(codes->shortForm);
        position.entry.game = gameNumber;
        position.entry.packed =
            PositionEntry::Pack(move, PositionState(p), FullCodeCheck(codes->fullForm));
        position.ply = ply;
        line.push_back(position);
        if (!next) break;
        p.MakeMove(next->move);
    }
    const auto samePosition = [](const LinePosition& a, const LinePosition& b) {
        // The shift drops the move and leaves state and check, so a position met twice with
        // different moves counts as one.
        return a.entry.key == b.entry.key && (a.entry.packed >> 15) == (b.entry.packed >> 15);
    };
    // The stable sort keeps equal positions in ply order and unique keeps the first of each run,
    // so the earliest arrival and its move remain.
    std::stable_sort(line.begin(), line.end(), [](const LinePosition& a, const LinePosition& b) {
        if (a.entry.key != b.entry.key) return a.entry.key < b.entry.key;
        return (a.entry.packed >> 15) < (b.entry.packed >> 15);
    });
    line.erase(std::unique(line.begin(), line.end(), samePosition), line.end());
}

}  // namespace

void ReadGame(std::string_view text, std::uint32_t gameNumber, game::ChessGame& scratch,
              GameReading& out) {
    game::PgnLineReader reader(text);
    game::LoadOptions options;
    options.stayAtEnd = true;                  // the main line is played again below
    game::LoadGame(scratch, reader, options);  // what could be read counts, as in the program
    const game::GameHeader& h = scratch.header;
    // The reset comes first, since out may hold an earlier game and NormalDate writes dateOrder
    // into the new facts.
    out.facts = GameFacts();
    out.facts.whiteElo = h.whiteElo;
    out.facts.blackElo = h.blackElo;
    out.facts.result = static_cast<std::uint8_t>(h.result);
    out.texts = GameTexts{Normalised(h.white), Normalised(h.black), Normalised(h.site),
                          Normalised(h.event), NormalDate(h.date, out.facts.dateOrder)};
    MainLinePositions(scratch, gameNumber, out.positions);
}

// pread may return fewer bytes than asked, so the loop goes on from what it has. An interrupted
// call is tried again; another error or the end of the file gives false, and text is then only
// partly filled.
bool ReadAt(int fd, std::string& text, std::uint64_t offset, std::size_t size) {
    text.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(fd, text.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace velmora::server
