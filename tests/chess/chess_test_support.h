// Small helpers shared by the chess rule tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chess/chess_rules.h"

namespace velmora::chess::testing {

inline GuiPosition FromFen(std::string_view fen) {
    GuiPosition position;
    EXPECT_TRUE(ReadFen(position, fen)) << fen;
    return position;
}

inline Square Sq(std::string_view name) {
    return MakeSquare(name[0] - 'a', name[1] - '1');
}

// Plays moves given as text (any spelling ReadMoveText accepts); stops the
// test when one is refused.
inline void Play(GuiPosition& position, std::initializer_list<std::string_view> moves) {
    for (std::string_view text : moves) {
        GuiMove move;
        ASSERT_TRUE(ReadMoveText(position, text, move)) << text << " in " << WriteFen(position);
        position.MakeMove(move);
    }
}

}  // namespace velmora::chess::testing
