// Endgame recognizers: exact results, drawn material, wrong-bishop rook-pawn
// endings, the defending king in front of a lone pawn, and scale factors for
// drawish material. Run only when the root is an endgame phase.
#pragma once

#include "eval/knowledge_hooks.h"

namespace eval {

// Recognizer-dependent distances use the king distance.
int KingDistance(Square a, Square b);

}  // namespace eval
