// The moves of the game as a tree: the first child of a node is the main
// continuation, further children are variations in the order they were
// added. Every walk over the tree is iterative, so neither a very long game
// nor deeply nested variations can exhaust the stack.
#pragma once

#include <cstddef>
#include <string>

#include "game/colour_runs.h"
#include "game/move_node.h"

namespace velmora::game {

class GameTree {
  public:
    GameTree() = default;
    GameTree(const GameTree&) = delete;
    GameTree& operator=(const GameTree&) = delete;
    virtual ~GameTree();

    MoveNode& Root() { return root_; }
    const MoveNode& Root() const { return root_; }
    MoveNode* Current() const { return current_; }
    void SetCurrent(MoveNode* node) { current_ = node; }

    // Deletes every node below the root and makes the root current.
    void Clear();

    // Child list operations. Each one empties the notation text cache.
    static std::size_t ChildCount(const MoveNode& parent);
    static MoveNode* ChildAt(const MoveNode& parent, std::size_t index);
    // Index of `child` among its parent's children.
    static std::size_t IndexOf(const MoveNode& child);
    void AppendChild(MoveNode& parent, MoveNode* child);
    void InsertFirstChild(MoveNode& parent, MoveNode* child);
    // Puts `child` at the place of the child at `index` and deletes that
    // one with its whole subtree.
    void ReplaceChild(MoveNode& parent, std::size_t index, MoveNode* child);
    // Takes `child` out of its parent's list; the node itself stays alive.
    void Unlink(MoveNode& child);
    // Removing a child the way the game commands mean it: the main
    // continuation takes every child with it, an alternative only itself.
    void RemoveChild(MoveNode& parent, MoveNode& child);
    // Deletes the node and everything below it (it must be unlinked).
    static void DeleteSubtree(MoveNode* node);

    // Calls visit(node) for every node below the root, in pre-order.
    template <typename Visit>
    void ForEachNode(Visit&& visit) const;

    // The notation view's cached text and colours (filled by BuildMoveText).
    std::u16string& NotationText() { return notationText_; }
    ColourRuns& Runs() { return runs_; }
    const ColourRuns& Runs() const { return runs_; }
    void InvalidateText() { notationText_.clear(); }

  private:
    // The last child appended and its parent: appending many variations to
    // one move walks the sibling list once instead of once per variation.
    // Reset by every operation that unlinks or frees nodes.
    void ForgetAppendTail() { appendParent_ = appendTail_ = nullptr; }

    MoveNode* appendParent_ = nullptr;
    MoveNode* appendTail_ = nullptr;
    std::u16string notationText_;
    ColourRuns runs_;
    MoveNode* current_ = &root_;
    MoveNode root_;
};

template <typename Visit>
void GameTree::ForEachNode(Visit&& visit) const {
    // Pre-order without a stack: down to the first child, else to the next
    // sibling of the nearest node that has one.
    const MoveNode* node = root_.firstChild;
    while (node) {
        visit(*node);
        if (node->firstChild) {
            node = node->firstChild;
            continue;
        }
        while (node && !node->nextSibling) {
            node = node->parent;
            if (node == &root_) node = nullptr;
        }
        if (node) node = node->nextSibling;
    }
}

}  // namespace velmora::game
