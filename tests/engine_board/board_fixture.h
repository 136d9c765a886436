// Shared helpers of the board tests: a context set up from FEN and small
// conversions between coordinate text and moves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/context.h"
#include "board/position.h"
#include "support/perft_suite.h"

struct BoardFixture {
    std::unique_ptr<SearchContext> ctx = std::make_unique<SearchContext>();
    uint8_t board[kBoardBytes] = {};
    int side = 0;
    uint16_t flags = 0;
    PlyRecord* root = nullptr;

    // Sets the context up from a FEN that must parse.
    PlyRecord* Load(const std::string& fen);
    // The move with this coordinate text among the root's legal moves, else 0.
    Move Legal(const std::string& text);
    std::vector<std::string> LegalTexts();
};

std::string Text(Move m);

using velmora::test_support::PerftLine;
using velmora::test_support::ReadPerftSuite;
