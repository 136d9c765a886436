// Finds where the games of a PGN text begin, reading it block by block.
//
// A game begins at a real tag line ("[Name "value"]") that stands outside the
// movetext of the game before, or outside a comment in it; a line that only
// starts with "[" (a wrapped comment, a clock annotation) does not begin one.
// The tags of one game may be interrupted by empty lines, as some programs
// write them; a tag that repeats a name of the same header after an empty
// line begins the next game, so a game without movetext is not merged with
// the one after it. Offsets count the bytes that are in the file: CR LF, LF
// and CR line ends all work, in any mixture, and lines may be of any length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/tag_line.h"

namespace velmora::database {

class GameScanner {
  public:
    class Sink {
      public:
        virtual ~Sink() = default;
        // A game begins at this byte offset (the first byte of its first tag
        // line, after a byte-order mark at the start of the file).
        virtual void GameStart(std::uint64_t offset) = 0;
        // Whether Tag() should be called for tags of this name.
        virtual bool WantsValue(std::string_view name) const = 0;
        // One tag line of the current game's header (a name it wants).
        virtual void Tag(const TagLine& tag) = 0;
    };

    // `startOffset` is the file offset of the first byte fed: 0, or the
    // first tag line of a game.
    explicit GameScanner(Sink& sink, std::uint64_t startOffset = 0)
        : sink_(sink), offset_(startOffset), lineStart_(startOffset) {}

    // The bytes of the file in order, in blocks of any size.
    void Feed(std::string_view bytes);
    // The end of the file: a last line without line end is taken.
    void Finish();

    // At a line start inside movetext, outside any comment: a real tag line
    // here begins a game whatever came before, as it does for a scanner
    // that starts here.
    bool InPlainMovetext() const {
        return state_ == State::Movetext && !inComment_ && carry_.empty();
    }

  private:
    enum class State { BeforeFirstGame, Header, Movetext };

    void Line(std::string_view line, std::uint64_t offset);
    void StartGame(std::uint64_t offset);
    void ScanMovetext(std::string_view text);
    bool NameSeenInHeader(std::string_view name) const;
    void NoteName(std::string_view name) { headerNames_.append(name).push_back('\0'); }
    // Where the next line end (CR or LF) of data[from, size) is; size if none.
    static std::size_t NextLineEnd(const char* data, std::size_t from, std::size_t size);

    Sink& sink_;
    std::uint64_t offset_ = 0;     // file offset of the next byte fed
    std::uint64_t lineStart_ = 0;  // file offset of the line being assembled
    std::string carry_;            // start of a line cut by the end of a block
    bool pendingCR_ = false;       // the last block ended with CR; LF may follow
    State state_ = State::BeforeFirstGame;
    bool inComment_ = false;  // inside { } in movetext
    bool blankLineInHeader_ = false;
    std::string headerNames_;  // the tag names of the current header, each ended by a zero byte
};

}  // namespace velmora::database
