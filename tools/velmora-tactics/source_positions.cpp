/*
 * Collects candidate positions from EPD suites and from the main lines of PGN games into one
 * common form. Both readers append to the caller's list, so several files can be gathered before
 * DropRepeatedPositions thins them out. They return false only when the file cannot be opened; an
 * EPD line that gives no position is passed over.
 */
#include "source_positions.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "chess/fen_text.h"
#include "chess/move_text.h"
#include "game/chess_game.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_reader.h"

namespace velmora::tactics {
namespace {

// The text of an EPD operation ("id \"WAC.001\";" gives WAC.001).
std::string EpdOperation(const std::string& operations, const std::string& name) {
    std::size_t at = 0;
    while ((at = operations.find(name + " ", at)) != std::string::npos) {
        // The name must stand at the start or after a space or semicolon. Otherwise "id " would
        // also be found inside a word such as "avoid ".
        if (at == 0 || operations[at - 1] == ' ' || operations[at - 1] == ';') break;
        ++at;
    }
    if (at == std::string::npos) return {};
    std::size_t begin = at + name.size() + 1;
    std::size_t end = operations.find(';', begin);
    // Without a closing semicolon the value runs to the end of the line.
    std::string value = operations.substr(begin, end == std::string::npos ? end : end - begin);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    // The length test keeps a lone quote mark from being taken as both the opening and the closing
    // one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string PositionOnly(const std::string& fen) {
    // Placement, side, castling and en passant: the counters do not matter.
    std::istringstream in(fen);
    // Fields that are missing stay empty. Two FENs that differ only in their counters, such as "0
    // 1" and "5 12", give the same text.
    std::string fields[4], text;
    for (std::string& f : fields) in >> f;
    for (const std::string& f : fields) text += f + " ";
    return text;
}

}  // namespace

bool ReadEpdPositions(const std::filesystem::path& file, const std::string& name,
                      std::vector<SourcePosition>& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Control bytes (some copies of the suites end an id with a NUL) would
        // land in the puzzle's tags.
        std::replace_if(
            line.begin(), line.end(), [](char c) { return c == '\t'; }, ' ');
        // Tabs have to be turned into spaces before this: they are below 0x20 as well, and
        // removing them would join neighbouring fields.
        line.erase(std::remove_if(line.begin(), line.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                   line.end());
        std::istringstream words(line);
        std::string fields[4];
        for (std::string& f : fields) words >> f;
        if (fields[3].empty()) continue;
        // Counted before the position is read, so a line that ReadFen refuses still uses up its
        // number and later positions keep theirs. Lines with fewer than four fields are not
        // counted.
        ++number;
        std::string operations;
        std::getline(words, operations);
        while (!operations.empty() && operations.front() == ' ') operations.erase(0, 1);
        chess::GuiPosition position;
        // The four fields carry no move counters, so fixed ones are added to make a full FEN.
        const std::string fen =
            fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3] + " 0 1";
        if (!chess::ReadFen(position, fen)) continue;
        SourcePosition p;
        // Written anew from the board, so the stored text does not depend on how the file spelled
        // it.
        p.fen = chess::WriteFen(position);
        p.source = name;
        p.id = EpdOperation(operations, "id");
        if (p.id.empty()) p.id = "position " + std::to_string(number);
        out.push_back(std::move(p));
    }
    return true;
}

bool ReadGamePositions(const std::filesystem::path& file, const std::string& name, int firstPly,
                       std::vector<SourcePosition>& out) {
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    if (!stream) return false;
    game::PgnLineReader in(stream);
    game::ChessGame game;
    // Counting from 1 matters: FormatPuzzle takes a game number above 0 as the sign that the
    // position comes from a game.
    for (int number = 1;; ++number) {
        const game::LoadResult read = game::LoadGame(game, in);
        if (!read.found) break;
        int ply = 0;
        // Following firstChild stays on the main line; variations give no positions.
        for (game::MoveNode* node = game.tree.Root().firstChild; node; node = node->firstChild) {
            if (node->IsNullMove()) break;  // a pass: what follows is no game position
            // The game must step through the early plies too, although they are not collected,
            // since game.position is what gets written below.
            game.StepForward(node);
            ++ply;
            if (ply < firstPly) continue;
            SourcePosition p;
            p.fen = chess::WriteFen(game.position);
            p.source = name;
            const int moveNumber = node->moveNumber;
            // The label reads like "game 3, after 12. Nf3" for a White move and "game 3, after
            // 12... Nf6" for a Black one.
            p.id = "game " + std::to_string(number) + ", after " + std::to_string(moveNumber) +
                   (node->IsWhiteMove() ? ". " : "... ") + node->sanEnglish;
            p.white = game.header.white;
            p.black = game.header.black;
            p.event = game.header.event;
            p.site = game.header.site;
            p.date = game.header.date;
            p.round = game.header.round;
            p.game = number;
            p.ply = ply;
            // Kept with the capture flag so that a puzzle whose answer merely takes back on this
            // square can be refused.
            p.lastMoveTo = node->move.to;
            p.lastMoveCaptured = node->move.captured != chess::Empty;
            out.push_back(std::move(p));
        }
    }
    std::fclose(stream);
    return true;
}

void DropRepeatedPositions(std::vector<SourcePosition>& positions) {
    std::set<std::string> seen;
    std::vector<SourcePosition> kept;
    // The first of several equal positions stays, with its own source and id, and the order of the
    // rest is unchanged.
    for (SourcePosition& p : positions)
        if (seen.insert(PositionOnly(p.fen)).second) kept.push_back(std::move(p));
    positions = std::move(kept);
}

}  // namespace velmora::tactics
