/*
 * Cuts PGN text and tab-separated opening tables into SourceLine records of move tokens, without
 * checking that the moves are legal. ReadPgnGames goes line by line: tag lines supply a game's
 * details, and other lines go to MovetextScanner, which appends tokens to the current game and
 * reports its result. The scanner keeps comment and variation state between lines, so it has to be
 * reset whenever a game is closed. ReadOpeningTable shares only the removal of move numbers.
 */
#include "source_games.h"

#include <cctype>
#include <sstream>

namespace velmora::book {

namespace {

// When this returns false, `result` has not been written, so a caller must not read it.
bool IsResultToken(const std::string& t, LineResult& result) {
    if (t == "1-0")
        result = LineResult::WhiteWins;
    else if (t == "0-1")
        result = LineResult::BlackWins;
    else if (t == "1/2-1/2" || t == "1/2")
        result = LineResult::Draw;
    else if (t == "*")
        result = LineResult::Unknown;
    else
        return false;
    return true;
}

// "12." and "12..." carry no move; "12.e4" carries one after the number.
std::string WithoutMoveNumber(const std::string& t) {
    if (t.rfind("0-0", 0) == 0) return t;  // castling written with zeros
    size_t i = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i == 0) return t;
    size_t j = i;
    while (j < t.size() && t[j] == '.') ++j;
    if (j == i) return t;  // digits without a dot: not a move number
    // "12..." leaves an empty string, which both callers drop.
    return t.substr(j);
}

// Splits movetext into SAN tokens, skipping what is not a main-line move.
class MovetextScanner {
  public:
    // Comments in braces and variations may run over several lines, so their state lives in
    // members. The comment test comes first because brackets and semicolons inside a comment are
    // plain text.
    void Feed(const std::string& line, SourceLine& game, bool& ended) {
        size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (inComment_) {
                if (c == '}') inComment_ = false;
                ++i;
            } else if (c == '{') {
                inComment_ = true;
                ++i;
            } else if (c == ';') {
                return;  // comment to the end of the line
            } else if (c == '(') {
                ++variationDepth_;
                ++i;
            } else if (c == ')') {
                // A stray ")" must not push the depth below zero, or the moves of the next
                // variation would count as main line.
                if (variationDepth_ > 0) --variationDepth_;
                ++i;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else {
                // A token also ends at a bracket or the start of a comment, so "e4{good}" yields
                // "e4".
                size_t j = i;
                while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) &&
                       line[j] != '{' && line[j] != '(' && line[j] != ')' && line[j] != ';')
                    ++j;
                Token(line.substr(i, j - i), game, ended);
                i = j;
            }
        }
    }
    void Reset() { inComment_ = false, variationDepth_ = 0; }
    bool InComment() const { return inComment_; }

  private:
    void Token(const std::string& raw, SourceLine& game, bool& ended) {
        // Variations are dropped before the result test, so a "1-0" inside one does not end the
        // game.
        if (variationDepth_ > 0 || raw[0] == '$') return;
        LineResult result;
        if (IsResultToken(raw, result)) {
            game.result = result;
            ended = true;
            return;
        }
        std::string move = WithoutMoveNumber(raw);
        if (move.empty() || move[0] == '$' || move[0] == '!' || move[0] == '?') return;
        game.moves.push_back(move);
    }

    bool inComment_ = false;
    int variationDepth_ = 0;
};

// For [Result "1-0"] the name is Result and the value 1-0. The value runs from the first quote to
// the last, so quotes inside it are kept; a line with a single quote mark is refused.
bool ParseTag(const std::string& line, std::string& name, std::string& value) {
    const size_t open = line.find('['), space = line.find(' ', open);
    const size_t q1 = line.find('"'), q2 = line.rfind('"');
    if (open == std::string::npos || space == std::string::npos || q1 == std::string::npos ||
        q2 <= q1)
        return false;
    name = line.substr(open + 1, space - open - 1);
    value = line.substr(q1 + 1, q2 - q1 - 1);
    return true;
}

}  // namespace

std::vector<SourceLine> ReadPgnGames(const std::string& text) {
    std::vector<SourceLine> games;
    SourceLine game;
    bool setUp = false, inMoves = false, ended = false, any = false;
    std::string white, black, date, round, event, resultTag;
    MovetextScanner scanner;

    // Stores the game only if it has moves and no set-up position, but clears the per-game state
    // either way. A result token in the movetext takes precedence; the Result tag counts only when
    // none was seen.
    auto finish = [&]() {
        if (any && !setUp && !game.moves.empty()) {
            if (!ended) {
                LineResult r;
                if (IsResultToken(resultTag, r)) game.result = r;
            }
            game.identity = event + "|" + white + "|" + black + "|" + date + "|" + round;
            games.push_back(std::move(game));
        }
        // The game may have been moved from just above, so a fresh one is assigned before it is
        // filled again.
        game = SourceLine();
        setUp = inMoves = ended = any = false;
        white = black = date = round = event = resultTag = "";
        scanner.Reset();
    };

    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark would hide the opening bracket of the first tag.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        if (line[start] == '%') continue;  // escape line
        // A line starting with "[" inside an open comment is comment text, not a tag.
        if (line[start] == '[' && !scanner.InComment()) {
            // Blank lines do not separate games; a tag that follows moves or a result does.
            // Consecutive tags belong to one game.
            if (inMoves || ended) finish();
            std::string name, value;
            if (ParseTag(line, name, value)) {
                any = true;
                if (name == "FEN" || (name == "SetUp" && value == "1")) setUp = true;
                if (name == "White") white = value;
                if (name == "Black") black = value;
                if (name == "Date") date = value;
                if (name == "Round") round = value;
                if (name == "Event") event = value;
                if (name == "Result") resultTag = value;
            }
            continue;
        }
        if (ended) continue;  // text after the result belongs to no game
        any = inMoves = true;
        scanner.Feed(line, game, ended);
    }
    // No tag follows the last game to close it.
    finish();
    return games;
}

std::vector<SourceLine> ReadOpeningTable(const std::string& text) {
    std::vector<SourceLine> lines;
    std::istringstream in(text);
    std::string row;
    bool heading = true;
    while (std::getline(in, row)) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (heading) {
            heading = false;
            continue;
        }
        const size_t tab1 = row.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : row.find('\t', tab1 + 1);
        // A row with fewer than two tabs has no moves column and is skipped.
        if (tab2 == std::string::npos) continue;
        SourceLine line;
        line.fromTable = true;
        std::istringstream moves(row.substr(tab2 + 1));
        std::string token;
        // Every token except a bare move number is kept: "1. e4 e5 2. Nf3" gives e4, e5 and Nf3.
        while (moves >> token) {
            std::string move = WithoutMoveNumber(token);
            if (!move.empty()) line.moves.push_back(move);
        }
        if (!line.moves.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace velmora::book
