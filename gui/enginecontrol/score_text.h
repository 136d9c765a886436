// Engine scores as the views show them: pawn units with two decimals or a
// mate count, from White's point of view.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::enginecontrol {

// The score of a book move, which has no evaluation.
inline constexpr std::int32_t BookMoveScore = 100000;
// What ScoreText gives for a book move.
inline constexpr const char* BookMoveText = "Book";

// `score` is from the side that plays the best move; `blackMoves` says that
// side is Black. "+1.25", "-0.05", "0.00", "+M3", "-M1", or BookMoveText.
std::string ScoreText(std::int32_t score, bool blackMoves);

}  // namespace velmora::enginecontrol
