// A position for the book maker, played forward with the engine's own move
// generation and make, so the book's keys are exactly the engine's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/context.h"

namespace velmora::book {

class ToolBoard {
  public:
    ToolBoard();  // the standard start position
    ~ToolBoard();
    ToolBoard(const ToolBoard&) = delete;
    ToolBoard& operator=(const ToolBoard&) = delete;

    // False (and the position unchanged) when the FEN is not a sound position.
    bool SetFen(const std::string& fen);
    void SetStart();

    std::vector<Move> LegalMoves();
    // False when the move is not legal here.
    bool Play(Move move);
    bool InCheck();

    int Side() const { return side_; }
    uint32_t Lock() const;
    uint32_t BookKeyOfPosition() const;
    std::string Fen() const;

  private:
    PlyRecord* Prepare();

    uint8_t board_[kBoardBytes];
    int side_ = 0;
    uint32_t flags_ = 0;
    std::unique_ptr<SearchContext> ctx_;  // large and self-referencing: on the heap
    std::vector<Move> legal_;             // of the present position when legalKnown_
    bool legalKnown_ = false;
};

}  // namespace velmora::book
