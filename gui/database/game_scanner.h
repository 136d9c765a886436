// Finds where the games of a PGN text begin, reading it block by block.
//
// Where a game begins is decided by the rule the game reader follows too
// (game/game_bounds.h), so the index and the reader never disagree on the
// number or the bounds of the games. Offsets count the bytes that are in the
// file: CR LF, LF and CR line ends all work, in any mixture, and lines may be
// of any length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/tag_line.h"
#include "game/game_bounds.h"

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
    bool InPlainMovetext() const { return bounds_.InPlainMovetext() && carry_.empty(); }

  private:
    void Line(std::string_view line, std::uint64_t offset);
    // Where the next line end (CR or LF) of data[from, size) is; size if none.
    static std::size_t NextLineEnd(const char* data, std::size_t from, std::size_t size);

    Sink& sink_;
    std::uint64_t offset_ = 0;     // file offset of the next byte fed
    std::uint64_t lineStart_ = 0;  // file offset of the line being assembled
    std::string carry_;            // start of a line cut by the end of a block
    bool pendingCR_ = false;       // the last block ended with CR; LF may follow
    game::GameBounds bounds_;
};

}  // namespace velmora::database
