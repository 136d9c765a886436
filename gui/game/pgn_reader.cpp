/*
 * Rebuilds a game from PGN lines: tags go into a GameHeader, and the movetext is played move by
 * move on a ChessGame. GameLines cuts one game out of a PgnLineReader; ReadHeaderLines takes its
 * tag lines and unreads the first other line, where MoveTextReader then starts. ReadHeader stops
 * after the tags and gives back the lines read ahead, while LoadGame reads to the end of the game
 * and then picks the position to show. After the first error no more moves are added, but the
 * lines are still used up, so the reader is left at the next game.
 */
#include "game/pgn_reader.h"

#include <cctype>
#include <deque>
#include <utility>
#include <vector>

#include "chess/move_text.h"
#include "game/game_bounds.h"
#include "game/nag_table.h"

namespace velmora::game {

namespace {

// Control characters count as blanks: tabs, and the Ctrl-Z that old
// programs left at the end of their files.
bool IsBlank(char c) {
    // Without the cast, the bytes of UTF-8 letters, 0x80 and up, would be negative where char is
    // signed and would count as blanks.
    return c == ' ' || (static_cast<unsigned char>(c) < 0x20);
}

std::string_view TrimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only A to Z, so the result does not depend on the locale, and bytes outside ASCII must
// match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// --- tag lines ---------------------------------------------------------------

enum class KnownTag {
    None,
    Event,
    Site,
    Date,
    Round,
    WhiteElo,
    BlackElo,
    White,
    Black,
    Result,
    Fen,
    SetUp
};

// Compares whole names, so "WhiteElo" cannot be taken for "White" and the order of the table does
// not matter. None makes ApplyTag store the tag among otherTags.
KnownTag FindKnownTag(std::string_view name) {
    static constexpr std::pair<std::string_view, KnownTag> Names[] = {
        {"Event", KnownTag::Event},       {"Site", KnownTag::Site},
        {"Date", KnownTag::Date},         {"Round", KnownTag::Round},
        {"WhiteElo", KnownTag::WhiteElo}, {"BlackElo", KnownTag::BlackElo},
        {"elow", KnownTag::WhiteElo},     {"elob", KnownTag::BlackElo},
        {"White", KnownTag::White},       {"Black", KnownTag::Black},
        {"Result", KnownTag::Result},     {"FEN", KnownTag::Fen},
        {"SetUp", KnownTag::SetUp},
    };
    for (const auto& [text, tag] : Names)
        if (EqualsNoCase(name, text)) return tag;
    return KnownTag::None;
}

// Stores one tag and notes in info what was seen. A known tag that comes twice keeps its last
// value.
void ApplyTag(GameHeader& header, std::string_view name, std::string value, HeaderReadInfo& info) {
    const KnownTag tag = FindKnownTag(name);
    if (tag == KnownTag::None) {
        if (!name.empty()) header.otherTags.Set(name, value);
        return;
    }
    info.knownTag = true;
    // SetUp is not stored: in LoadGame a FEN that is not empty is enough to set up a position.
    if (tag == KnownTag::SetUp) return;
    if (tag == KnownTag::Result) info.resultTag = true;
    if (tag == KnownTag::WhiteElo || tag == KnownTag::BlackElo) {
        // When EloFromText gives 0, the text itself is kept beside it; any other rating drops the
        // text an earlier tag may have left.
        const std::int16_t elo = EloFromText(value);
        (tag == KnownTag::WhiteElo ? header.whiteElo : header.blackElo) = elo;
        auto& text = tag == KnownTag::WhiteElo ? header.whiteEloText : header.blackEloText;
        if (elo == 0)
            text = std::move(value);
        else
            text.reset();
        return;
    }
    if (value == "?" || value.starts_with("????")) value.clear();
    switch (tag) {
        case KnownTag::Event:
            header.event = std::move(value);
            break;
        case KnownTag::Site:
            header.site = std::move(value);
            break;
        case KnownTag::Date:
            header.date = std::move(value);
            break;
        case KnownTag::Round:
            header.round = std::move(value);
            break;
        case KnownTag::White:
            header.white = std::move(value);
            break;
        case KnownTag::Black:
            header.black = std::move(value);
            break;
        case KnownTag::Result:
            header.result = ResultFromText(Trim(value));
            break;
        case KnownTag::Fen:
            header.fen = std::move(value);
            break;
        default:
            break;
    }
}

// Reads every [Name "value"] on the line (some writers put several on one).
void ParseTagLine(std::string_view line, GameHeader& header, HeaderReadInfo& info) {
    std::size_t i = line.find('[');
    while (i != std::string_view::npos) {
        ++i;
        std::size_t nameEnd = i;
        while (nameEnd < line.size() && line[nameEnd] != '"' && line[nameEnd] != ']') ++nameEnd;
        const std::string_view name = Trim(line.substr(i, nameEnd - i));
        std::string value;
        i = nameEnd;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // Only a backslash before a quote or another backslash is an escape; in a value
                // such as a\b it is kept as text.
                if (c == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    value.push_back(line[i + 1]);
                    i += 2;
                    continue;
                }
                value.push_back(c);
                ++i;
            }
            if (!closed) {
                // No closing quote: the value runs to the end, without the bracket.
                std::string_view v = Trim(value);
                // From [Event "Open] the loop has gathered Open] and this leaves Open. The whole
                // line is used up by then, so no further tag is read from it.
                if (!v.empty() && v.back() == ']') v.remove_suffix(1);
                value = std::string(Trim(v));
            }
        }
        ApplyTag(header, name, std::move(value), info);
        // The search starts after the closing quote, so a bracket inside the value, as in [Event
        // "Open [A]"], does not end the tag.
        const std::size_t close = line.find(']', i);
        if (close == std::string_view::npos) break;
        i = line.find('[', close);
    }
}

// --- the lines of one game -------------------------------------------------

// The lines of one game, as the shared rule of game bounds cuts them: the
// reader never runs into the next game nor stops before the end of its own.
class GameLines {
  public:
    using Role = GameBounds::Role;

    explicit GameLines(PgnLineReader& in) : in_(in) {}

    // Reads up to the first line of the next game; false when the input
    // ends first.
    bool Start();
    std::uint64_t GameOffset() const { return gameOffset_; }

    // The next line of the game (Header or Movetext); false at its end, with
    // the next game's first line left in the reader.
    bool Next(std::string& line, Role& role);
    // The line Next returned last is returned again by the next call.
    void Unread(std::string line, Role role);

    std::uint64_t LineOffset() const { return lineOffset_; }
    std::uint64_t LineNumber() const { return lineNumber_; }
    // Where the next line of the game starts, or where the game ended.
    std::uint64_t NextOffset() const {
        return !ready_.empty() ? ready_.front().offset : ended_ ? endOffset_ : in_.NextOffset();
    }
    // The lines read ahead and not used go back to the reader.
    void GiveBack();

  private:
    struct Held {
        std::string text;
        std::uint64_t offset, number;
        bool mark;
        Role role;
    };

    // The offset the rule counts from: a game at the very start of the file
    // begins after its byte-order mark.
    std::uint64_t RuleOffset() const {
        return in_.LineOffset() == 0 && in_.LineHadByteOrderMark() ? ByteOrderMark.size()
                                                                   : in_.LineOffset();
    }

    PgnLineReader& in_;
    GameBounds bounds_;
    // Lines of this game already judged by bounds_, in file order. Next serves them first and does
    // not pass them to the rule a second time.
    std::deque<Held> ready_;
    std::uint64_t gameOffset_ = 0;
    // Place of the line Next returned last. Unread stores these values with the line it is given,
    // so it must be called for that line and no earlier one.
    std::uint64_t lineOffset_ = 0, lineNumber_ = 0;
    bool lineMark_ = false;
    std::uint64_t endOffset_ = 0;
    bool ended_ = false;
};

bool GameLines::Start() {
    std::vector<Held> held;  // comments that may be the first of a game without tags
    std::string line;
    while (in_.ReadLine(line)) {
        const std::uint64_t offset = RuleOffset();
        const Role role = bounds_.Line(line, offset);
        if (role == Role::Outside) {
            // A line outside a game that leaves nothing pending also cancels the comments held so
            // far.
            if (!bounds_.Pending()) {
                held.clear();
                continue;
            }
            held.push_back({std::move(line), in_.LineOffset(), in_.LineNumber(),
                            in_.LineHadByteOrderMark(), Role::Movetext});
            continue;
        }
        gameOffset_ = bounds_.StartOffset();
        // A start before this line means that the held lines belong to the game and must be served
        // first; otherwise they are dropped.
        if (gameOffset_ < offset)
            for (Held& h : held) ready_.push_back(std::move(h));
        ready_.push_back({std::move(line), in_.LineOffset(), in_.LineNumber(),
                          in_.LineHadByteOrderMark(),
                          bounds_.InHeader() ? Role::Header : Role::Movetext});
        return true;
    }
    return false;
}

bool GameLines::Next(std::string& line, Role& role) {
    if (!ready_.empty()) {
        Held& h = ready_.front();
        line = std::move(h.text);
        role = h.role;
        lineOffset_ = h.offset;
        lineNumber_ = h.number;
        lineMark_ = h.mark;
        ready_.pop_front();
        return true;
    }
    // ended_ is tested before ReadLine: the next game's first line is waiting in the reader, and a
    // further call would swallow it.
    if (ended_ || !in_.ReadLine(line)) {
        if (!ended_) endOffset_ = in_.NextOffset();
        ended_ = true;
        return false;
    }
    role = bounds_.Line(line, RuleOffset());
    if (role == Role::GameStart) {
        endOffset_ = in_.LineOffset();
        ended_ = true;
        in_.PushBack(std::move(line));
        return false;
    }
    lineOffset_ = in_.LineOffset();
    lineNumber_ = in_.LineNumber();
    lineMark_ = in_.LineHadByteOrderMark();
    return true;
}

void GameLines::Unread(std::string line, Role role) {
    ready_.push_front({std::move(line), lineOffset_, lineNumber_, lineMark_, role});
}

void GameLines::GiveBack() {
    // PushBack works as a stack, so the last line goes back first: with A and B held, B is pushed,
    // then A, and the reader returns A before B.
    while (!ready_.empty()) {
        Held& h = ready_.back();
        in_.PushBack(std::move(h.text), h.offset, h.number, h.mark);
        ready_.pop_back();
    }
}

// --- movetext ---------------------------------------------------------------

// The symbols of the table, and the other spellings of the same
// annotations that programs write into movetext (ASCII and Unicode).
int GlyphToNag(std::string_view word) {
    // The table is asked before the aliases, and 0 tells ProcessWord that the word is no
    // annotation.
    if (const int nag = SymbolToNag(word)) return nag;
    static constexpr std::pair<std::string_view, int> Aliases[] = {
        {"+/=", 14},          {"=/+", 15},           {"~", 13},
        {"=/~", 44},          {"\xE2\xA9\xB2", 14},  {"\xE2\xA9\xB1", 15},
        {"\xC2\xB1", 16},     {"\xE2\x88\x93", 17},  {"\xE2\x88\x9E", 13},
        {"\xE2\x86\x92", 40}, {"\xE2\x86\x91", 36},  {"\xE2\x87\x86", 132},
        {"\xE2\x96\xA1", 8},  {"\xE2\x8A\x95", 138}, {"\xE2\x88\x86", 140},
        {"\xE2\xA8\x80", 22},
    };
    for (const auto& [text, nag] : Aliases)
        if (word == text) return nag;
    return 0;
}

// Plays the movetext on game_, whose current node is where the next move, comment or annotation
// goes. The state lasts from line to line, since comments and variations may span several. One
// object reads one game: StartFailed, if needed, comes before Run.
class MoveTextReader {
  public:
    MoveTextReader(ChessGame& game, GameLines& in, bool resultTagSeen)
        : game_(game), in_(in), resultTagSeen_(resultTagSeen) {}

    void StartFailed(std::string message) { Fail(std::move(message)); }
    void Run();

    bool ok() const { return !failed_; }
    const std::string& error() const { return error_; }

  private:
    void ProcessLine(const std::string& line);
    void ProcessTrailingText(std::string_view text);
    void ProcessWord(std::string_view word);
    void PlayMoveText(std::string_view text);
    void PlayNull();
    bool EnterPendingVariation();
    void OpenVariation();
    void CloseVariationToken();
    void StoreNag(int nag);
    void AttachComment(std::string_view text);
    void Fail(std::string message);
    std::string MoveLabel() const;

    ChessGame& game_;
    GameLines& in_;
    bool resultTagSeen_;

    bool commentOpen_ = false;
    std::string commentText_;
    // A "(" was read but not yet its first move. The current node is still the move to be
    // replaced, so comments wait in pendingComment_.
    bool pending_ = false;
    std::string pendingComment_;
    // Number of open parentheses, counted even after a failure, because ProcessWord accepts a
    // result as the end of the game only at 0.
    int depth_ = 0;
    // The result of the game was read; from then on the text goes to ProcessTrailingText alone.
    bool ended_ = false;
    bool failed_ = false;
    std::string error_;
};

void MoveTextReader::Fail(std::string message) {
    // Only the first error is kept, as later ones may be mere consequences of it.
    if (failed_) return;
    failed_ = true;
    error_ = "line " + std::to_string(in_.LineNumber()) + ": " + message;
    if (game_.services.messages) game_.services.messages->ShowMessage("ErrorInPGN");
}

std::string MoveTextReader::MoveLabel() const {
    const MoveNode& current = *game_.Current();
    const bool white = game_.position.whiteToMove != 0;
    // The current node is the last move played: after Black's move 12 the label is "move 13,
    // White", and after White's move 13 it is "move 13, Black".
    return "move " + std::to_string(current.moveNumber + (white ? 1 : 0)) +
           (white ? ", White" : ", Black");
}

void MoveTextReader::Run() {
    std::string line;
    GameLines::Role role;
    while (in_.Next(line, role)) {
        const std::string_view t = TrimLeft(line);
        // PGN reserves lines that start with "%" for other uses, so they are skipped whole; inside
        // an open comment such a line is part of the text.
        if (!commentOpen_ && !t.empty() && t[0] == '%') continue;
        ProcessLine(line);
    }
    if (commentOpen_) {
        // Attached before Fail, since AttachComment does nothing after a failure. Past the result
        // commentText_ still holds an earlier comment, which must not be attached twice.
        if (!ended_) AttachComment(commentText_);
        commentOpen_ = false;
        Fail("comment not closed");
    }
    if (depth_ > 0 && !failed_) Fail("variation not closed");
}

// After the result only comments may follow up to the next game: anything
// else would be lost when the game is written again.
void MoveTextReader::ProcessTrailingText(std::string_view text) {
    // commentOpen_ keeps its value between calls, so a comment after the result may run over
    // several lines.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (commentOpen_) {
            commentOpen_ = c != '}';
        } else if (c == '{') {
            commentOpen_ = true;
        } else if (c == ';') {
            return;
        } else if (!IsBlank(c)) {
            Fail("text after the result of the game");
            return;
        }
    }
}

void MoveTextReader::ProcessLine(const std::string& line) {
    if (ended_) {
        ProcessTrailingText(line);
        return;
    }
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        // ProcessWord may have met the result on this very line, so that what follows it, as in
        // 1-0 {resigns}, is trailing text.
        if (ended_) {
            ProcessTrailingText(std::string_view(line).substr(i));
            return;
        }
        if (commentOpen_) {
            // Comments in braces do not nest: the first "}" closes the comment, and a "{" inside
            // it is plain text.
            const std::size_t close = line.find('}', i);
            if (close == std::string::npos) {
                commentText_.append(line, i, n - i);
                commentText_.push_back(' ');  // the line end counts as a blank
                return;
            }
            commentText_.append(line, i, close - i);
            commentOpen_ = false;
            AttachComment(commentText_);
            i = close + 1;
            continue;
        }
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == '{') {
            commentOpen_ = true;
            commentText_.clear();
            ++i;
            continue;
        }
        if (c == ';') {
            AttachComment(std::string_view(line).substr(i + 1));
            return;
        }
        if (c == '(') {
            // A "(+)" standing alone is passed on as one word; otherwise its parenthesis would
            // open a variation.
            if (std::string_view(line).substr(i).starts_with("(+)") &&
                (i + 3 == n || IsBlank(line[i + 3]))) {
                ProcessWord("(+)");
                i += 3;
                continue;
            }
            OpenVariation();
            ++i;
            continue;
        }
        if (c == ')') {
            CloseVariationToken();
            ++i;
            continue;
        }
        if (c == '}') {  // a stray closing brace carries nothing
            ++i;
            continue;
        }
        // A "$" ends a word as well, so Nf3$1 gives Nf3 and then $1. Starting at i + 1 lets a word
        // begin with "$" and makes sure that the loop moves on.
        std::size_t end = i + 1;
        while (end < n && !IsBlank(line[end]) && line[end] != '{' && line[end] != '}' &&
               line[end] != '(' && line[end] != ')' && line[end] != ';' && line[end] != '$')
            ++end;
        ProcessWord(std::string_view(line).substr(i, end - i));
        i = end;
    }
}

// Results are tested before move numbers, which can begin with the same digits, and before the
// failure check, so that the end of the game is noticed even after an error.
void MoveTextReader::ProcessWord(std::string_view word) {
    constexpr std::string_view Half = "\xC2\xBD";  // "½-½" as some programs write a draw
    const bool draw = word.starts_with("1/2") || word.starts_with(Half);
    const bool result =
        draw || word.starts_with("1-0") || word.starts_with("0-1") || word.starts_with("*");
    if (result) {
        // A result inside a variation is skipped. On the top level a Result tag wins over the
        // movetext, and after a failure the header's result stays as it is.
        if (depth_ == 0 && !pending_) {
            if (!resultTagSeen_ && !failed_)
                game_.header.result = draw             ? ResultDraw
                                      : word[0] == '*' ? ResultUnknown
                                                       : ResultFromText(word.substr(0, 3));
            ended_ = true;
        }
        return;
    }
    if (failed_) return;

    if (word[0] == '$') {
        int nag = 0;
        std::size_t i = 1;
        // Stopping above 255 keeps a long number from overflowing: $99999 stops at 999 and is
        // ignored, as is a "$" without digits.
        for (; i < word.size() && word[i] >= '0' && word[i] <= '9' && nag <= 255; ++i)
            nag = nag * 10 + (word[i] - '0');
        if (i > 1 && nag <= 255) StoreNag(nag);
        return;
    }
    // Marks standing before other text are taken in pairs where possible: "!!?" gives "!!" and
    // then "?".
    while (!word.empty() && (word[0] == '!' || word[0] == '?')) {
        std::size_t len = word.size() >= 2 && (word[1] == '!' || word[1] == '?') ? 2 : 1;
        StoreNag(SymbolToNag(word.substr(0, len)));
        word.remove_prefix(len);
    }
    if (word.empty()) return;
    if (const int nag = GlyphToNag(word)) {
        StoreNag(nag);
        return;
    }
    if (chess::IsNullMoveText(word)) {
        PlayNull();
        return;
    }
    // Must come before the next test, which would take exd6e.p. for a move number because of its
    // last dot.
    if (word.size() > 4 && word.ends_with("e.p.")) word.remove_suffix(4);
    if (word.back() == '.') return;  // a move number ("12." or "12...")
    // Takes off a move number glued to the move: 12.Nf3 becomes Nf3. Stopping at "0-" keeps
    // castling written with zeros, so 1.0-0 becomes 0-0.
    while (!word.empty() && ((word[0] >= '0' && word[0] <= '9') || word[0] == '.') &&
           !word.starts_with("0-"))
        word.remove_prefix(1);
    if (word.empty() || word == "+" || word == "#" || word == "ep" || word == "e.p.") return;
    if (chess::IsNullMoveText(word)) {  // "3.--"
        PlayNull();
        return;
    }
    PlayMoveText(word);
}

// Called before a move or null move is played. In "1. e4 (1. d4" the current node is e4 when d4
// arrives, and one step back makes d4 an alternative to e4.
bool MoveTextReader::EnterPendingVariation() {
    if (!pending_) return true;
    pending_ = false;
    // The variation's first move replaces the move just read.
    if (!game_.StepBack(false)) {
        Fail("variation before the first move");
        return false;
    }
    return true;
}

void MoveTextReader::PlayMoveText(std::string_view text) {
    // Check marks and glyphs glued to the move: "e8Q+!" is e8Q with "!".
    std::string glyphs;
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '+' || text[end - 1] == '#' || text[end - 1] == '!' ||
                       text[end - 1] == '?')) {
        if (text[end - 1] == '!' || text[end - 1] == '?')
            glyphs.insert(glyphs.begin(), text[end - 1]);
        --end;
    }
    const std::string_view move = text.substr(0, end);
    // Taken out before the early returns, so that a comment cannot stick to a later move. It holds
    // text only for the first move of a variation.
    const std::string pendingComment = std::move(pendingComment_);
    pendingComment_.clear();
    if (!EnterPendingVariation()) return;
    chess::GuiMove parsed;
    // The step back is done by now, so the move is read in the position it belongs to, and
    // MoveLabel names that place too.
    if (move.empty() || !chess::ReadMoveText(game_.position, move, parsed)) {
        Fail("illegal or unreadable move \"" + std::string(text) + "\" (" + MoveLabel() + ")");
        return;
    }
    game_.PlayMove(parsed, false);
    MoveNode& node = *game_.Current();
    if (!glyphs.empty()) {
        // At most two marks count: from Qh5!?! only "!?" is looked up.
        const int nag = SymbolToNag(std::string_view(glyphs).substr(0, 2));
        if (NagField(nag) == 1) node.nagMove = static_cast<std::uint8_t>(nag);
    }
    if (!pendingComment.empty()) node.preComment = pendingComment;
}

// Keeps the order of PlayMoveText: take the waiting comment, step back if a variation is pending,
// then play.
void MoveTextReader::PlayNull() {
    const std::string pendingComment = std::move(pendingComment_);
    pendingComment_.clear();
    if (!EnterPendingVariation()) return;
    if (!game_.PlayNullMove()) {
        Fail("null move while in check (" + MoveLabel() + ")");
        return;
    }
    if (!pendingComment.empty()) game_.Current()->preComment = pendingComment;
}

void MoveTextReader::OpenVariation() {
    ++depth_;
    if (failed_) return;
    // With two opening parentheses in a row, the inner variation has no move of the outer one to
    // replace.
    if (pending_) {
        Fail("variation opened before its first move");
        return;
    }
    pending_ = true;
}

void MoveTextReader::CloseVariationToken() {
    if (depth_ == 0) {
        Fail("\")\" without a variation");
        return;
    }
    --depth_;
    if (failed_) return;
    if (pending_) {  // "()": an empty variation
        // Cleared before AttachComment, which would otherwise put the text back into
        // pendingComment_ instead of on the current move.
        pending_ = false;
        if (!pendingComment_.empty()) AttachComment(std::exchange(pendingComment_, {}));
        return;
    }
    if (!CloseVariation(game_)) Fail("variation without the move it replaces");
}

void MoveTextReader::StoreNag(int nag) {
    // While a variation is pending, an annotation would land on the move to be replaced, so it is
    // dropped.
    if (nag <= 0 || nag > 255 || pending_) return;
    MoveNode& node = *game_.Current();
    if (node.IsRoot()) return;
    const auto value = static_cast<std::uint8_t>(nag);
    // The order matches NagField, which counts from 1, so home is the index of the annotation's
    // own field.
    std::uint8_t* fields[3] = {&node.nagMove, &node.nagPosition, &node.nagPrefix};
    const int home = NagField(nag) - 1;
    for (std::uint8_t* f : fields)
        if (*f == value) return;
    // A second annotation of the same kind takes a free field rather than
    // replacing the first, so that no annotation of the file is lost; the
    // fields after its own come first, which keeps the written order.
    for (int k = 0; k < 3; ++k) {
        // With home 1 and nagPosition taken, k = 1 tries nagPrefix and k = 2 wraps round to
        // nagMove.
        std::uint8_t* f = fields[(home + k) % 3];
        if (*f == 0) {
            *f = value;
            return;
        }
    }
    *fields[home] = value;
}

// Blanks, tabs and line ends become single blanks; consecutive comments of
// one move are joined with a blank.
void MoveTextReader::AttachComment(std::string_view text) {
    if (failed_) return;
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (IsBlank(c) || c == '\r' || c == '\n') {
            if (!clean.empty() && clean.back() != ' ') clean.push_back(' ');
        } else {
            clean.push_back(c);
        }
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    if (clean.empty()) return;
    // Before the first move the current node is the root, which so receives the comment that opens
    // the game.
    std::string& target = pending_ ? pendingComment_ : game_.Current()->comment;
    if (!target.empty()) target.push_back(' ');
    target += clean;
    // BuildMoveText serves its cached text as long as there is one, so without this a new comment
    // would not show.
    game_.tree.InvalidateText();
}

}  // namespace

namespace {

// The header lines at the start of the game; the first other line is left
// for the movetext.
std::uint64_t ReadHeaderLines(GameLines& lines, GameHeader& header, HeaderReadInfo& result) {
    result.gameOffset = lines.GameOffset();
    std::string line;
    GameLines::Role role;
    while (lines.Next(line, role)) {
        if (role != GameLines::Role::Header) {
            // The movetext reader needs this line first, and its offset is where the header ends.
            lines.Unread(std::move(line), role);
            break;
        }
        const std::string_view t = TrimLeft(line);
        if (t.empty() || t[0] != '[') continue;
        result.anyTag = true;
        ParseTagLine(t, header, result);
    }
    // With the game at offset 100 and its first movetext line at 250 the length is 150, blank
    // lines between them included.
    return result.anyTag ? lines.NextOffset() - result.gameOffset : 0;
}

}  // namespace

std::uint64_t ReadHeader(PgnLineReader& in, GameHeader& header, HeaderReadInfo* info) {
    HeaderReadInfo local;
    HeaderReadInfo& result = info ? *info : local;
    result = HeaderReadInfo{};
    header.ClearForReading();
    GameLines lines(in);
    if (!lines.Start()) {
        result.gameOffset = in.NextOffset();
        return 0;
    }
    const std::uint64_t length = ReadHeaderLines(lines, header, result);
    // Lines read ahead return to the reader, so its next ReadLine gives the first line after the
    // header.
    lines.GiveBack();
    return length;
}

// Leaves a variation from its last move. In 1. e4 (1. d4 d5) the loop steps from d5 to d4 and goes
// on, as d5 is the main continuation of d4; it then steps to the root, stops, and moves forward to
// the root's first child, e4. At the root there is nothing to leave, hence false.
bool CloseVariation(ChessGame& game) {
    if (game.Current()->IsRoot()) return false;
    for (;;) {
        const MoveNode* left = game.Current();
        game.StepBack(false);
        if (!left->IsMainContinuation() || game.Current()->IsRoot()) break;
    }
    return game.StepForward(game.Current()->firstChild);
}

LoadResult LoadGame(ChessGame& game, PgnLineReader& in, const LoadOptions& options) {
    LoadResult result;
    game.NewGame();
    game.header.ClearForReading();
    GameLines lines(in);
    result.found = lines.Start();
    if (result.found) {
        HeaderReadInfo info;
        result.headerLength = ReadHeaderLines(lines, game.header, info);
        result.gameOffset = info.gameOffset;
        MoveTextReader reader(game, lines, info.resultTag);
        if (!game.header.fen.empty()) {
            const std::string fen = game.header.fen;
            if (!game.SetupFromFen(fen)) {
                game.header.fen = fen;  // kept as read, so saving the game loses nothing
                reader.StartFailed("unreadable FEN \"" + fen + "\"");
            }
        }
        // Runs after a bad FEN too: no move is played then, but the game's lines are used up, so
        // that the reader stands at the next game.
        reader.Run();
        result.ok = reader.ok();
        result.error = reader.error();
    } else {
        result.gameOffset = in.NextOffset();
    }

    // Walks back from where reading stopped, so if the wanted position occurs more than once on
    // that line, the occurrence nearest the end is chosen. Without a match the game stands at its
    // root.
    while (!game.Current()->IsRoot()) {
        if (options.stopAtKey && game.position.PositionKey() == *options.stopAtKey) break;
        game.StepBack(false);
    }
    // stopAtKey takes precedence: the walk to the end is made only when no key was given.
    if (options.stayAtEnd && !options.stopAtKey)
        while (game.StepForward()) {
        }
    // The clock is reset last, when the position to show has been settled, and also when no game
    // was found.
    if (game.services.clock) game.services.clock->GameReset();
    return result;
}

}  // namespace velmora::game
