// The model behind the Comment dialog: what its three lists select for a
// node, and how its answer changes the node. A list that shows nothing
// selected (the node's annotation is not one it offers) leaves that
// annotation as it was unless the user picks an entry.
#pragma once

#include <string>

#include "game/game_tree.h"

namespace velmora::game {

struct CommentEdit {
    // Index within each group of AnnotationList (0 "!, ?", 1 "+-, =", 2 "RR"),
    // -1 when the node's annotation is not listed.
    int selected[3] = {0, 0, 0};
    std::string comment;
};

CommentEdit BeginCommentEdit(const MoveNode& node);
// Stores the dialog's answer in the node and empties the notation cache.
void ApplyCommentEdit(GameTree& tree, MoveNode& node, const CommentEdit& edit);

}  // namespace velmora::game
