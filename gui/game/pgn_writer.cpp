/*
 * Turns a game into PGN text and appends it to a file. FormatGame builds the complete text in
 * memory: the tag lines through AppendTag, then the movetext, which CutMoveTextLines wraps with
 * bare line feeds that are widened to CR LF at the end. The WriteGame that takes a file name opens
 * the file and leaves the writing to the one that takes an open file. Formatting is finished
 * before the first byte goes out.
 */
#include "game/pgn_writer.h"

#include "game/notation_text.h"

namespace velmora::game {

namespace {

constexpr std::size_t LineCutColumn = 60;
constexpr std::string_view LineEnd = "\r\n";

void AppendTag(std::string& out, std::string_view name, std::string_view value) {
    out += "[";
    out += name;
    out += " \"";
    out += EscapeTagValue(value);
    out += "\"]";
    out += LineEnd;
}

std::string_view OrPlaceholder(const std::string& value, std::string_view placeholder) {
    return value.empty() ? placeholder : std::string_view(value);
}

}  // namespace

std::string EscapeTagValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash needs doubling only where a reader would take it as an
        // escape: before a quote or a backslash, or before the closing quote.
        const bool escapeBackslash =
            c == '\\' && (i + 1 == value.size() || value[i + 1] == '"' || value[i + 1] == '\\');
        if (c == '"' || escapeBackslash) {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\r' || c == '\n') {
            // Each break character is replaced by itself, so a CR LF pair leaves two blanks.
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string CutMoveTextLines(std::string_view text) {
    std::string out;
    std::size_t lineStart = 0;  // the line starts here, after its leading blanks
    // Blanks at both ends of a piece are trimmed, and a piece of nothing but blanks produces no
    // line.
    auto emit = [&](std::size_t end) {
        std::size_t b = lineStart;
        while (b < end && text[b] == ' ') ++b;
        std::size_t e = end;
        while (e > b && text[e - 1] == ' ') --e;
        if (e > b) {
            out.append(text.substr(b, e - b));
            out.push_back('\n');
        }
    };
    // The column is counted from here, so the blanks at a cut do not add to the next line's
    // length. With text starting at 0, a blank at 59 is passed over and one at 60 cuts.
    std::size_t firstChar = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ' || i < firstChar + LineCutColumn) continue;
        std::size_t next = i;
        while (next < text.size() && text[next] == ' ') ++next;
        // Skipping this cut lets the line grow on to the next blank that suits.
        if (next < text.size() && (text[next] == '[' || text[next] == '%')) continue;
        emit(i);
        lineStart = i;
        firstChar = next;
    }
    emit(text.size());
    return out;
}

std::string FormatGame(const ChessGame& game) {
    const GameHeader& h = game.header;
    std::string out;
    out += LineEnd;
    AppendTag(out, "Event", OrPlaceholder(h.event, "?"));
    AppendTag(out, "Site", OrPlaceholder(h.site, "?"));
    AppendTag(out, "Date", OrPlaceholder(h.date, "????.??.??"));
    AppendTag(out, "Round", OrPlaceholder(h.round, "?"));
    AppendTag(out, "White", OrPlaceholder(h.white, "?"));
    AppendTag(out, "Black", OrPlaceholder(h.black, "?"));
    // A number other than 0 wins over the text; with neither, the tag is left out.
    if (h.whiteElo != 0)
        AppendTag(out, "WhiteElo", EloText(h.whiteElo));
    else if (h.whiteEloText)
        AppendTag(out, "WhiteElo", *h.whiteEloText);
    if (h.blackElo != 0)
        AppendTag(out, "BlackElo", EloText(h.blackElo));
    else if (h.blackEloText)
        AppendTag(out, "BlackElo", *h.blackEloText);
    AppendTag(out, "Result", ResultText(h.result));
    if (!h.fen.empty()) {
        AppendTag(out, "SetUp", "1");
        AppendTag(out, "FEN", h.fen);
    }
    for (const auto& [name, value] : h.otherTags) AppendTag(out, name, value);
    out += LineEnd;

    std::string movetext = BuildMoveTextPgn(game.tree);
    // Joined on before the cut, so that the result is wrapped together with the moves.
    movetext += ResultText(h.result);
    const std::string lines = CutMoveTextLines(movetext);
    for (char c : lines) {
        if (c == '\n')
            out += LineEnd;
        else
            out.push_back(c);
    }
    return out;
}

bool WriteGame(std::FILE* file, const ChessGame& game) {
    if (!file) return false;
    const std::string text = FormatGame(game);
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

bool WriteGame(const std::string& fileName, const ChessGame& game) {
    // Binary mode keeps the C library from translating the CR LF pairs on platforms that have a
    // text mode.
    std::FILE* file = std::fopen(fileName.c_str(), "ab");
    if (!file) return false;
    const bool written = WriteGame(file, game);
    // fclose comes first in the condition so that the file is closed after a failed write too. It
    // also flushes the buffer, so a full disk may show up only here.
    return std::fclose(file) == 0 && written;
}

}  // namespace velmora::game
