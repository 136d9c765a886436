// Where the games of a PGN text begin and end: the one rule that the game
// reader and the database's index scanner both follow, line by line, so
// they always agree on the number of games and on the bytes of each.
//
// Lines come without their line end and without a byte-order mark at their
// start. Blanks are the blank and the control characters. A "tag line" is a
// real one ("[Name "value"]", see tag_line.h); a line that only begins like a
// tag ("[Name ...") counts where the rule says so.
//
// - Before the first game, blank lines, escape lines ("%" first) and
//   comments carry nothing. A line that begins like a tag begins a game.
//   Any other text begins a game without tags, at the first line of the
//   comments standing directly before it (they are its first comment).
// - In a header every line that begins with "[" belongs to it, and so do
//   blank and escape lines; but after an empty line a tag line whose name
//   the header already has begins the next game (the one before had no
//   movetext). Any other line starts the movetext.
// - In the movetext, outside a brace comment, a tag line begins the next
//   game. Inside one, only a tag line right after a blank line does: the
//   comment was never closed, and it must not swallow the games after it.
// - A game ends where the next one begins, or at the end of the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::game {

// Blanks as the reader knows them: the blank and every control character
// (tabs, and the Ctrl-Z old programs left at the end of their files).
inline bool IsPgnBlank(char c) {
    return c == ' ' || static_cast<unsigned char>(c) < 0x20;
}

inline std::string_view TrimPgnBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsPgnBlank(s[i])) ++i;
    return s.substr(i);
}

// The UTF-8 byte-order mark. Files joined with cat keep it at the start of
// lines in the middle; it is never part of the text.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The first of two bytes in data[i, n), or n.
std::size_t FindEitherByte(const char* data, std::size_t i, std::size_t n, char a, char b);

class GameBounds {
  public:
    enum class Role {
        Outside,    // before the first game (see Pending())
        GameStart,  // a game begins (at StartOffset(), this line or an earlier one)
        Header,     // a line of the current game's header
        Movetext,   // any other line of the current game
    };

    // The next line and the offset of its first byte.
    Role Line(std::string_view line, std::uint64_t offset);

    // After GameStart: where the game begins. For a game without tags that
    // has comments before its first move this is the first comment line,
    // read earlier as Outside.
    std::uint64_t StartOffset() const { return startOffset_; }
    // After Outside: the line may still turn out to be the start of a game
    // without tags (a comment before its first move); a reader keeps it
    // until the game begins or the comments turn out to stand alone.
    bool Pending() const { return pending_; }

    // At a line start in movetext, outside any comment: a scan that starts
    // at the next tag line is in the same state there as this one.
    bool InPlainMovetext() const { return state_ == State::Movetext && !inComment_; }
    bool InComment() const { return inComment_; }
    // The current game's header is being read (after GameStart: the game
    // has tags).
    bool InHeader() const { return state_ == State::Header; }
    // After GameStart or Header: the tag name the line begins with, empty
    // when it does not begin like a tag. Valid while the line is.
    std::string_view TagName() const { return tagName_; }

  private:
    enum class State { BeforeFirstGame, Header, Movetext };

    Role StartGame(std::uint64_t offset, State state);
    Role StartHeader(std::string_view tagLine, std::uint64_t offset);
    // Follows brace and semicolon comments through the line; true when the
    // line holds something outside them (looked for only when wanted).
    bool ScanText(std::string_view text, bool wantContent);
    bool NameSeenInHeader(std::string_view name) const;
    void NoteName(std::string_view name) { headerNames_.append(name).push_back('\0'); }

    State state_ = State::BeforeFirstGame;
    bool inComment_ = false;
    bool previousBlank_ = false;
    bool blankLineInHeader_ = false;
    bool pending_ = false;
    std::uint64_t pendingOffset_ = 0;
    std::uint64_t startOffset_ = 0;
    std::string headerNames_;  // tag names of the current header, each ended by a zero byte
    std::string_view tagName_;
};

}  // namespace velmora::game
