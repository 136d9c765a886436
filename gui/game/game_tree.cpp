/*
 * Owns and edits the move nodes, which hang together through parent, firstChild and nextSibling
 * pointers. Nodes passed in must come from new, because the tree later frees them with delete; the
 * root is a member and is never freed. Edits that relink children clear the cached notation text,
 * so BuildMoveText rebuilds it on its next call. Apart from Clear, nothing here moves current_, so
 * a caller must take it out of a subtree before deleting that subtree.
 */
#include "game/game_tree.h"

namespace velmora::game {

GameTree::~GameTree() {
    Clear();
}

void GameTree::Clear() {
    ForgetAppendTail();
    MoveNode* child = root_.firstChild;
    root_.firstChild = nullptr;
    while (child) {
        MoveNode* next = child->nextSibling;
        child->nextSibling = nullptr;
        DeleteSubtree(child);
        child = next;
    }
    current_ = &root_;
    InvalidateText();
}

std::size_t GameTree::ChildCount(const MoveNode& parent) {
    std::size_t count = 0;
    for (const MoveNode* c = parent.firstChild; c; c = c->nextSibling) ++count;
    return count;
}

// Returns null when the index is past the last child.
MoveNode* GameTree::ChildAt(const MoveNode& parent, std::size_t index) {
    MoveNode* c = parent.firstChild;
    while (c && index > 0) {
        c = c->nextSibling;
        --index;
    }
    return c;
}

// Gives 0 for a node without a parent, and the number of siblings if the node is no longer in its
// parent's list.
std::size_t GameTree::IndexOf(const MoveNode& child) {
    std::size_t index = 0;
    for (const MoveNode* c = child.parent ? child.parent->firstChild : nullptr; c && c != &child;
         c = c->nextSibling)
        ++index;
    return index;
}

void GameTree::AppendChild(MoveNode& parent, MoveNode* child) {
    child->parent = &parent;
    child->nextSibling = nullptr;
    MoveNode** link = &parent.firstChild;
    // The remembered tail is used only while it still belongs to this parent and has no sibling
    // after it. The loop below then ends at once; otherwise it walks from the first child.
    if (appendParent_ == &parent && appendTail_->parent == &parent && !appendTail_->nextSibling)
        link = &appendTail_->nextSibling;
    while (*link) link = &(*link)->nextSibling;
    *link = child;
    appendParent_ = &parent;
    appendTail_ = child;
    InvalidateText();
}

void GameTree::InsertFirstChild(MoveNode& parent, MoveNode* child) {
    child->parent = &parent;
    child->nextSibling = parent.firstChild;
    parent.firstChild = child;
    InvalidateText();
}

void GameTree::ReplaceChild(MoveNode& parent, std::size_t index, MoveNode* child) {
    ForgetAppendTail();
    MoveNode** link = &parent.firstChild;
    while (*link && index > 0) {
        link = &(*link)->nextSibling;
        --index;
    }
    // Null when the index is past the end; the new child then simply becomes the last one.
    MoveNode* old = *link;
    child->parent = &parent;
    child->nextSibling = old ? old->nextSibling : nullptr;
    *link = child;
    if (old) {
        old->nextSibling = nullptr;
        DeleteSubtree(old);
    }
    InvalidateText();
}

// The parent pointer is left as it was; AppendChild, InsertFirstChild and ReplaceChild overwrite
// it when the node is put back.
void GameTree::Unlink(MoveNode& child) {
    ForgetAppendTail();
    if (!child.parent) return;
    MoveNode** link = &child.parent->firstChild;
    while (*link && *link != &child) link = &(*link)->nextSibling;
    if (*link) *link = child.nextSibling;
    child.nextSibling = nullptr;
    InvalidateText();
}

void GameTree::RemoveChild(MoveNode& parent, MoveNode& child) {
    ForgetAppendTail();
    if (parent.firstChild == &child) {
        MoveNode* c = parent.firstChild;
        // The list is detached before its nodes are freed, so the parent never points at a deleted
        // child.
        parent.firstChild = nullptr;
        while (c) {
            MoveNode* next = c->nextSibling;
            c->nextSibling = nullptr;
            DeleteSubtree(c);
            c = next;
        }
        InvalidateText();
        return;
    }
    Unlink(child);
    DeleteSubtree(&child);
}

void GameTree::DeleteSubtree(MoveNode* node) {
    if (!node) return;
    // Detach the subtree's top, then free it bottom-up, re-linking each
    // node's children into a work list instead of recursing.
    node->nextSibling = nullptr;
    MoveNode* work = node;
    while (work) {
        MoveNode* n = work;
        work = n->nextSibling;
        // The children must join the work list before their parent is deleted, since its
        // firstChild can't be read afterwards. With children B and C, B is pushed first and C is
        // freed first.
        MoveNode* child = n->firstChild;
        while (child) {
            MoveNode* next = child->nextSibling;
            child->nextSibling = work;
            work = child;
            child = next;
        }
        delete n;
    }
}

}  // namespace velmora::game
