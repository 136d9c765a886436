// The move list as text: the notation view's display form and the PGN
// movetext. Both forms write the root comment first, then every move
// followed by its alternatives (each with its whole continuation) before the
// main line goes on.
#pragma once

#include <string>
#include <string_view>

#include "game/game_tree.h"

namespace velmora::game {

// Display form: local piece letters, annotation symbols, first-level
// variations in square brackets, deeper ones in parentheses. Served from
// the tree's cache when it is not empty; otherwise rebuilt, which also
// refills the colour runs and every node's textOffset (in UTF-16 units).
const std::u16string& BuildMoveText(GameTree& tree);

// PGN form: English letters, annotations as " $n", comments in braces, all
// variations in parentheses; ends with a blank unless empty. Comments are
// written so that the game reads back whole: line breaks become blanks and
// a "}" (which would end the comment early) becomes ")".
std::string BuildMoveTextPgn(const GameTree& tree);

// One line describing the child C of the current node for the Add Move and
// Select Line lists: its number and move, then one more move when C is the
// main continuation (followed by `mainLineBrackets`), six more otherwise.
std::u16string LineSummary(const MoveNode& child, std::u16string_view mainLineBrackets);

}  // namespace velmora::game
