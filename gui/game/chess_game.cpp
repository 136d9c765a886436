/*
 * Keeps the board position and the move tree in step while moves are played, replayed, taken back
 * or rearranged. The tree's current node holds the last move made on the position, so a step
 * changes both together; moving one alone would break later take-backs. A new move is made on the
 * position first, then stored by AddMove, which may ask the user where it goes, and finally
 * checked for the end of the game. Variation edits are built from single steps back and forward.
 * Services are tested for null before use, so the game runs without them.
 */
#include "game/chess_game.h"

#include <vector>

#include "chess/fen_text.h"

namespace velmora::game {

using chess::GuiMove;

ChessGame::ChessGame() {
    NewGame();
}

void ChessGame::NewGame() {
    if (services.engine) {
        services.engine->StopEngine();
        services.engine->NewGameStarting();
    }
    header.Clear();
    if (services.clock) services.clock->GameReset();
    playMode = CompHuman;
    position.Reset();
    tree.Clear();
    // The whole root is reset: a comment or annotation of the previous
    // game's root must not survive into the new game.
    MoveNode& root = tree.Root();
    root = MoveNode{};
    root.positionKey = position.PositionKey();
    tree.SetCurrent(&root);
    tree.InvalidateText();
    engineWhite = 0;
    gameRunning = 1;
    TacticsMode = 0;
}

bool ChessGame::SetupFromFen(std::string_view fen) {
    MoveNode& root = tree.Root();
    const bool ok = chess::ReadFen(position, fen);
    if (!ok) {
        position.Reset();
    } else {
        header.fen = chess::WriteFen(position);
        // Numbered from the FEN's full-move counter, so the written movetext
        // agrees with the FEN tag; White's next move gets the counter itself.
        const int fullmove = position.FullmoveNumber();
        // With the counter at 12, White to move gives a root number of 11 and the move becomes 11
        // + 1; Black to move gives 12 and the move keeps it.
        root.moveNumber = position.whiteToMove ? fullmove - 1 : fullmove;
        tree.SetCurrent(&root);
        DetectGameEnd();
    }
    root.positionKey = position.PositionKey();
    return ok;
}

void ChessGame::MakeNodeMove(MoveNode& node) {
    position.MakeMove(node.move);
}

void ChessGame::UnmakeNodeMove(MoveNode& node) {
    position.UnmakeMove(node.move);
}

void ChessGame::EnterNode(MoveNode& node) {
    // Marks the way from the root to the current move; StepBack clears the mark again.
    node.onPath = 1;
    tree.SetCurrent(&node);
}

void ChessGame::NotifyStep() {
    if (services.clock) services.clock->SideToMoveChanged();
    if (services.view) services.view->RepaintNotation();
}

void ChessGame::RepaintMainWindow() {
    if (services.view) services.view->RepaintMainWindow();
}

// Expects the move to be already made on the position, and leaves it made even when cancelled:
// PlayMove takes it back then. A move that is found among the children is entered instead of
// stored twice; tactics mode looks at all of them, otherwise only an interactive move is compared,
// and only with the first child.
bool ChessGame::AddMove(const GuiMove& move, bool interactive) {
    MoveNode& current = *tree.Current();

    MoveNode* existing = nullptr;
    if (TacticsMode) {
        for (MoveNode* c = current.firstChild; c; c = c->nextSibling)
            if (chess::SameMove(c->move, move)) {
                existing = c;
                break;
            }
    }
    if (!existing && interactive && current.firstChild &&
        chess::SameMove(current.firstChild->move, move))
        existing = current.firstChild;
    if (existing) {
        EnterNode(*existing);
        tree.InvalidateText();
        return false;
    }

    auto* node = new MoveNode;
    node->move = move;
    {
        // SAN depends on the position before the move (which other pieces could reach the square),
        // the check mark on the one after it, so the move is taken back for the text and made
        // again for the mark.
        position.UnmakeMove(move);
        node->sanLocal = chess::WriteSan(position, move, localLetters);
        node->sanEnglish =
            localLetters.letters == chess::EnglishPieceLetters().letters && localLetters.english
                ? node->sanLocal
                : chess::WriteSan(position, move, chess::EnglishPieceLetters());
        position.MakeMove(move);
        const std::string_view mark = chess::CheckMark(position);
        node->sanLocal += mark;
        node->sanEnglish += mark;
    }
    const bool whiteMoved = !position.whiteToMove;  // the move is made already
    // White's move opens a new number and Black's shares it: after a root at 0, White's move gets
    // 1, the reply 1 and White's next 2.
    node->moveNumber = current.moveNumber + (whiteMoved ? 1 : 0);

    if (!current.firstChild) {
        tree.AppendChild(current, node);
    } else if (!interactive) {
        tree.AppendChild(current, node);
    } else {
        int mode = newMoveMode;
        AddMoveAnswer answer;
        if (mode == AddMoveAsk) {
            // Without a dialog there is nobody to ask: keep the old line.
            if (!services.addMoveDialog) {
                answer.button = AddMoveNewLine;
            } else {
                answer = services.addMoveDialog->Ask(current);
            }
            switch (answer.button) {
                case AddMoveNewLine:
                    mode = AddMoveAddLine;
                    break;
                case AddMoveNewMainLine:
                    mode = AddMoveAddMainLine;
                    break;
                case AddMoveOverwriteLine:
                    mode = AddMoveOverwrite;
                    break;
                default:
                    // The node was never linked into the tree, so it has to be freed here.
                    delete node;
                    RepaintMainWindow();
                    return true;
            }
        }
        // Index 0, the main continuation, stands in for no choice or one out of range: with three
        // children, 2 is accepted and 3 falls back to 0.
        std::size_t overwriteAt = 0;
        if (answer.button == AddMoveOverwriteLine && answer.selectedLine > 0 &&
            static_cast<std::size_t>(answer.selectedLine) < GameTree::ChildCount(current))
            overwriteAt = static_cast<std::size_t>(answer.selectedLine);
        switch (mode) {
            case AddMoveOverwrite:
                tree.ReplaceChild(current, overwriteAt, node);
                break;
            case AddMoveAddMainLine:
                tree.InsertFirstChild(current, node);
                break;
            default:
                tree.AppendChild(current, node);
                break;
        }
        RepaintMainWindow();
    }

    EnterNode(*node);
    tree.InvalidateText();
    return false;
}

bool ChessGame::PlayMove(const GuiMove& move, bool interactive) {
    position.MakeMove(move);
    if (AddMove(move, interactive)) {
        position.UnmakeMove(move);
        return true;
    }
    MoveNode& node = *tree.Current();
    // AddMove has entered the node, new or already there, and DetectGameEnd works on the current
    // node, so both lines must come after it.
    node.positionKey = position.PositionKey();
    DetectGameEnd();
    // A move stored without interaction keeps its end flags but leaves the result and gameRunning
    // alone.
    if (node.endFlags != 0 && interactive) {
        if (node.endFlags & EndMate)
            header.result =
                chess::IsBlackPiece(node.move.piece) ? ResultBlackWins : ResultWhiteWins;
        else
            header.result = ResultDraw;
        gameRunning = 0;
    }
    if (services.clock) services.clock->MovePlayed();
    return false;
}

bool ChessGame::PlayNullMove() {
    // Passing out of check would leave the king capturable.
    if (position.InCheck()) return false;
    return !PlayMove(chess::NullMove(), false);
}

bool ChessGame::StepForward(MoveNode* child) {
    MoveNode& current = *tree.Current();
    if (!current.firstChild) return false;
    if (!child || !current.firstChild->nextSibling) child = current.firstChild;
    if (child->parent != &current) return false;
    MakeNodeMove(*child);
    EnterNode(*child);
    NotifyStep();
    return true;
}

bool ChessGame::StepBack(bool deleteNode) {
    MoveNode* node = tree.Current();
    if (node->IsRoot()) return false;
    // The move is undone while its node still exists; removal comes last, after the current
    // pointer has left the node.
    UnmakeNodeMove(*node);
    node->onPath = 0;
    MoveNode* parent = node->parent;
    tree.SetCurrent(parent);
    if (deleteNode) tree.RemoveChild(*parent, *node);
    NotifyStep();
    return true;
}

MoveNode* ChessGame::GoToParentOf(MoveNode* node) {
    if (!node || node->IsRoot()) return nullptr;
    // Collected from the node upwards and so walked in reverse, after going back to the root. The
    // node itself is left out, because the walk ends before its move.
    std::vector<MoveNode*> path;
    for (MoveNode* n = node->parent; n && !n->IsRoot(); n = n->parent) path.push_back(n);
    while (!tree.Current()->IsRoot()) StepBack(false);
    for (auto it = path.rbegin(); it != path.rend(); ++it) StepForward(*it);
    return node;
}

bool ChessGame::InVariation(const MoveNode* node) {
    for (; node && !node->IsRoot(); node = node->parent)
        if (!node->IsMainContinuation()) return true;
    return false;
}

bool ChessGame::DeleteVariation() {
    // This check also makes the loop below stop in time: somewhere on the way up is a move that is
    // not a main continuation, and the loop halts on it before reaching the root.
    if (!InVariation(tree.Current())) return false;
    while (tree.Current()->IsMainContinuation()) StepBack(true);
    // The first move of the innermost variation: an alternative, so only
    // that line goes.
    StepBack(true);
    return true;
}

bool ChessGame::DeleteRemainingMoves() {
    MoveNode& current = *tree.Current();
    if (!current.firstChild) return false;
    tree.RemoveChild(current, *current.firstChild);
    return true;
}

bool ChessGame::PromoteVariation() {
    MoveNode* target = tree.Current();
    if (!InVariation(target)) return false;
    while (tree.Current()->IsMainContinuation()) StepBack(false);
    MoveNode* first = tree.Current();
    StepBack(false);
    MoveNode& parent = *tree.Current();
    tree.Unlink(*first);
    tree.InsertFirstChild(parent, first);
    // From the promoted move down to the target each node is a first child, so following first
    // children leads back to the move that was current.
    while (tree.Current() != target && StepForward(tree.Current()->firstChild)) {
    }
    return true;
}

MoveNode* ChessGame::LastMoveOf(chess::Colour colour) const {
    MoveNode* current = tree.Current();
    if (current->IsRoot()) return nullptr;
    if ((colour == chess::White) == current->IsWhiteMove()) return current;
    return current->parent->IsRoot() ? nullptr : current->parent;
}

MoveNode* ChessGame::NodeAtTextOffset(std::int32_t x) const {
    const MoveNode* best = nullptr;
    tree.ForEachNode([&](const MoveNode& node) {
        // Starts at 0, 5 and 11 with x = 8 give the node at 5; with equal starts the first one
        // visited stays.
        if (node.textOffset <= x && (!best || node.textOffset > best->textOffset)) best = &node;
    });
    return const_cast<MoveNode*>(best);
}

bool ChessGame::IsCoachBlunder(int levelType) const {
    const MoveNode* now = tree.Current();
    if (!now->parent || !now->parent->parent) return false;
    const MoveNode* before = now->parent->parent;
    if (now->evaluation == NoEvaluation || before->evaluation == NoEvaluation) return false;
    const int tolerance = levelType == EasyLevelType ? 150 : 75;
    const int magnitude = before->evaluation < 0 ? -before->evaluation : before->evaluation;
    return now->evaluation - before->evaluation > tolerance && magnitude < 750;
}

std::string_view ChessGame::EndMessage(const MoveNode& node) {
    if (node.endFlags & EndMate) return "ResMate";
    if (node.endFlags & EndStalemate) return "ResStalemate";
    if (node.endFlags & EndRepetition) return "ResDraw3Rep";
    if (node.endFlags & EndMaterial) return "ResDrawLowMat";
    if (node.endFlags & EndFiftyMoves) return "ResDraw50";
    return {};
}

void ChessGame::AnnounceTimeLoss(chess::Colour loser) {
    if (!gameRunning) return;
    // Cleared before the message, so a call that arrives while it is showing returns at the check
    // above.
    gameRunning = 0;
    if (services.messages) services.messages->ShowLostOnTime(loser);
}

}  // namespace velmora::game
