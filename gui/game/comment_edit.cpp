/*
 * Copies a node's three annotations and its comment into the dialog's model and back again, each
 * annotation as an index within its own group.
 */
#include "game/comment_edit.h"

#include "game/nag_table.h"

namespace velmora::game {

namespace {

std::uint8_t* Field(MoveNode& node, int group) {
    return group == 0 ? &node.nagMove : group == 1 ? &node.nagPosition : &node.nagPrefix;
}

}  // namespace

CommentEdit BeginCommentEdit(const MoveNode& node) {
    CommentEdit edit;
    const std::uint8_t values[3] = {node.nagMove, node.nagPosition, node.nagPrefix};
    for (int g = 0; g < 3; ++g) edit.selected[g] = AnnotationIndexInGroup(g, values[g]);
    edit.comment = node.comment;
    return edit;
}

void ApplyCommentEdit(GameTree& tree, MoveNode& node, const CommentEdit& edit) {
    int start = 0;
    for (int g = 0; g < 3; ++g) {
        const int index = edit.selected[g];
        // An index of -1 fails the test, so an unlisted annotation stays. The groups lie one after
        // another in the list, and start skips the earlier ones.
        if (index >= 0 && index < AnnotationGroupSizes[g])
            *Field(node, g) = static_cast<std::uint8_t>(AnnotationList()[start + index].nag);
        start += AnnotationGroupSizes[g];
    }
    node.comment = edit.comment;
    tree.InvalidateText();
}

}  // namespace velmora::game
