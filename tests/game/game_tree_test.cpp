// The game tree: storing moves in the three new-move modes, stepping,
// variations, end-of-game detection and the coach question.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "chess/fen_text.h"
#include "chess/move_list.h"
#include "game/notation_text.h"
#include "game_test_support.h"

namespace velmora::game {
namespace {

using testing::Children;
using testing::MainLine;
using testing::Move;
using testing::Play;
using testing::RecordingServices;

struct NewMoveCase {
    const char* name;
    int mode;
    AddMoveButton button;  // for AddMoveAsk
    // Index among the existing children, handed over with the button as the dialog's answer; -1
    // means nothing is selected.
    int selected;
    std::vector<std::string> expectedChildren;  // of 1.e4 after playing 1...c5
    // What PlayMove returns: true when the question was cancelled and the move was not stored.
    bool cancelled;
};

class NewMoveModes : public ::testing::TestWithParam<NewMoveCase> {};

TEST_P(NewMoveModes, SecondMoveAfterGoingBack) {
    const NewMoveCase& c = GetParam();
    ChessGame game;
    RecordingServices services;
    services.Attach(game);
    game.newMoveMode = c.mode;
    services.answer = {c.button, c.selected};
    // None of these moves raises the question, even in ask mode, since each is the first at its
    // node. That is why `asked` is expected to be 1 and not 4 at the end.
    Play(game, "1. e4 e5 2. Nf3");
    ASSERT_TRUE(game.StepBack(false));
    ASSERT_TRUE(game.StepBack(false));
    // The node after 1.e4 is the branching point. It stays in the tree whatever happens to its
    // children, so the pointer can be used after the move.
    MoveNode* e4 = game.Current();
    const std::string before = chess::WriteFen(game.position);

    const bool cancelled = game.PlayMove(Move(game, "c5"), true);

    EXPECT_EQ(cancelled, c.cancelled);
    EXPECT_EQ(Children(*e4), c.expectedChildren);
    EXPECT_EQ(services.asked, c.mode == AddMoveAsk ? 1 : 0);
    if (c.cancelled) {
        // Cancelling must leave both halves of the state alone, the current node and the board; a
        // change in only one would put them out of step.
        EXPECT_EQ(game.Current(), e4);
        EXPECT_EQ(chess::WriteFen(game.position), before);
    } else {
        EXPECT_EQ(game.Current()->sanEnglish, "c5");
        EXPECT_EQ(game.Current()->parent, e4);
        EXPECT_TRUE(game.Current()->onPath);
        EXPECT_GE(services.mainRepaints, 1);
    }
    // 2. Nf3 survives exactly when e5 does.
    const MoveNode* e5 = nullptr;
    // e5 is looked up by name because its place depends on the mode: first after AddLine, second
    // after AddMainLine, gone after Overwrite.
    for (MoveNode* n = e4->firstChild; n; n = n->nextSibling)
        if (n->sanEnglish == "e5") e5 = n;
    if (e5) {
        EXPECT_EQ(Children(*e5), std::vector<std::string>{"Nf3"});
    }
}

// The button counts only in ask mode. The first three rows carry AddMoveCancel and still store the
// move, which shows that the dialog's answer is not used there. With nothing selected, overwriting
// replaces the only child, e5.
INSTANTIATE_TEST_SUITE_P(
    Table, NewMoveModes,
    ::testing::Values(
        NewMoveCase{"AddLine", AddMoveAddLine, AddMoveCancel, -1, {"e5", "c5"}, false},
        NewMoveCase{"AddMainLine", AddMoveAddMainLine, AddMoveCancel, -1, {"c5", "e5"}, false},
        NewMoveCase{"Overwrite", AddMoveOverwrite, AddMoveCancel, -1, {"c5"}, false},
        NewMoveCase{"AskNewLine", AddMoveAsk, AddMoveNewLine, 0, {"e5", "c5"}, false},
        NewMoveCase{"AskNewMainLine", AddMoveAsk, AddMoveNewMainLine, 0, {"c5", "e5"}, false},
        NewMoveCase{
            "AskOverwriteNothingSelected", AddMoveAsk, AddMoveOverwriteLine, -1, {"c5"}, false},
        NewMoveCase{"AskCancel", AddMoveAsk, AddMoveCancel, 0, {"e5"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds 1.e4 with the children e5 and d5, the latter followed by exd5, and then overwrites one of
// the two. The new move has to take the place of the selected child and leave its sibling
// untouched.
TEST(AddMove, OverwriteReplacesTheSelectedLineOnly) {
    ChessGame game;
    RecordingServices services;
    services.Attach(game);
    game.newMoveMode = AddMoveAddLine;
    Play(game, "e4 e5");
    game.StepBack(false);
    Play(game, "d5 exd5");
    game.StepBack(false);
    game.StepBack(false);
    game.newMoveMode = AddMoveAsk;
    // The index counts from 0, so 1 selects d5 in the list e5, d5.
    services.answer = {AddMoveOverwriteLine, 1};
    game.PlayMove(Move(game, "c5"), true);
    EXPECT_EQ(Children(*game.Current()->parent), (std::vector<std::string>{"e5", "c5"}));
    EXPECT_EQ(game.Current()->firstChild, nullptr);  // exd5 went with d5
}

// Three cases at the node after 1.e4, whose children are e5 and c5: repeating the first child,
// repeating an alternative, and repeating an alternative in tactics mode. The child count tells
// stepping from storing.
TEST(AddMove, StoredMovesAreSteppedIntoNotAddedAgain) {
    ChessGame game;
    game.newMoveMode = AddMoveAddLine;
    Play(game, "e4 e5");
    game.StepBack(false);
    Play(game, "c5");
    game.StepBack(false);
    MoveNode* e4 = game.Current();

    // The main continuation played again interactively only steps forward.
    game.PlayMove(Move(game, "e5"), true);
    EXPECT_EQ(game.Current(), e4->firstChild);
    EXPECT_EQ(GameTree::ChildCount(*e4), 2u);
    game.StepBack(false);

    // An alternative is stored again outside tactics training ...
    game.PlayMove(Move(game, "c5"), true);
    EXPECT_EQ(GameTree::ChildCount(*e4), 3u);
    // With true, StepBack also removes the move it leaves, so the count drops from 3 to 2. With
    // false, as elsewhere in these tests, the move stays in the tree.
    game.StepBack(true);
    EXPECT_EQ(GameTree::ChildCount(*e4), 2u);

    // ... and stepped into during it.
    game.TacticsMode = 1;
    game.PlayMove(Move(game, "c5"), true);
    EXPECT_EQ(GameTree::ChildCount(*e4), 2u);
    EXPECT_EQ(game.Current(), e4->firstChild->nextSibling);
}

// Moves played with `interactive` false go to the end of the child list, without a search for an
// equal move. A reader depends on this to keep the order of the lines in the text.
TEST(AddMove, NonInteractiveMovesBecomeTheLastAlternative) {
    ChessGame game;
    Play(game, "e4", false);
    game.StepBack(false);
    Play(game, "d4", false);
    game.StepBack(false);
    Play(game, "e4", false);  // the same move read again is a separate line
    EXPECT_EQ(Children(game.tree.Root()), (std::vector<std::string>{"e4", "d4", "e4"}));
}

TEST(GameEnd, FoolsMateIsMarkedAndDecided) {
    ChessGame game;
    RecordingServices services;
    services.Attach(game);
    Play(game, "1.f3 e5 2.g4 Qh4");
    const MoveNode& mate = *game.Current();
    // The move was given as plain Qh4; the mate sign is added when the move is stored, in the
    // English and the local text alike.
    EXPECT_EQ(mate.sanEnglish, "Qh4#");
    EXPECT_EQ(mate.sanLocal, "Qh4#");
    EXPECT_EQ(mate.endFlags, EndMate);
    EXPECT_EQ(ChessGame::EndMessage(mate), "ResMate");
    EXPECT_EQ(game.header.result, ResultBlackWins);
    EXPECT_EQ(game.gameRunning, 0);
    EXPECT_EQ(services.movesPlayed, 4);

    // Read from a file the same moves leave the result to the tags.
    ChessGame read;
    // With `interactive` false the end is still detected and flagged on the node, but neither the
    // result nor gameRunning changes.
    Play(read, "1.f3 e5 2.g4 Qh4", false);
    EXPECT_EQ(read.Current()->endFlags, EndMate);
    EXPECT_EQ(read.header.result, ResultUnknown);
    EXPECT_EQ(read.gameRunning, 1);
}

TEST(GameEnd, CheckMarksMateStalemateAndMaterial) {
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
        // Zero means that the game goes on; the result must then stay unknown and gameRunning 1.
        std::uint8_t flags;
        GameResult result;
    };
    // Most rows come in near pairs that differ in one detail. With White's king on g6, Qf8 is
    // mate; with it on a1 the same move is only check. Taking on d2 with the king leaves a lone
    // knight and a draw, while taking with the rook leaves enough to mate.
    const Case cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", "Qf8", "Qf8#", EndMate, ResultWhiteWins},
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", "Qg7", "Qg7#", EndMate, ResultWhiteWins},
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", "Qe7", "Qe7", 0, ResultUnknown},
        {"7k/8/8/8/8/8/8/K4Q2 w - - 0 1", "Qf8", "Qf8+", 0, ResultUnknown},
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "Qf7", "Qf7", EndStalemate, ResultDraw},
        {"8/8/8/3k4/8/8/3r4/3NK3 w - - 0 1", "Kxd2", "Kxd2", EndMaterial, ResultDraw},
        {"8/8/8/3k4/8/8/3r4/3RK3 w - - 0 1", "Rxd2+", "Rxd2+", 0, ResultUnknown},
        // Material that was short already, and a promotion that makes it so.
        {"8/8/8/3k4/8/8/8/3NK3 w - - 0 1", "Ke2", "Ke2", EndMaterial, ResultDraw},
        {"8/4P3/8/8/8/k7/8/4K3 w - - 0 1", "e8=N", "e8=N", EndMaterial, ResultDraw},
        {"8/4P3/8/8/8/k7/8/4K3 w - - 0 1", "e8=R", "e8=R", 0, ResultUnknown},
    };
    for (const Case& c : cases) {
        ChessGame game;
        ASSERT_TRUE(game.SetupFromFen(c.fen)) << c.fen;
        Play(game, c.move);
        EXPECT_EQ(game.Current()->sanEnglish, c.san) << c.fen;
        EXPECT_EQ(game.Current()->endFlags, c.flags) << c.fen << " " << c.move;
        EXPECT_EQ(game.header.result, c.result) << c.fen << " " << c.move;
        EXPECT_EQ(game.gameRunning, c.flags == 0 ? 1 : 0);
    }
}

TEST(GameEnd, ThirdOccurrenceOfTheStartPosition) {
    ChessGame game;
    // The start position counts from the root: it stands there first, again after 2...Ng8, and for
    // the third time after 4...Ng8. The text stops one ply short, where the position after 4.Ng1
    // has come up only twice.
    Play(game, "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1");
    EXPECT_EQ(game.Current()->endFlags, 0);
    Play(game, "Ng8");
    EXPECT_EQ(game.Current()->endFlags, EndRepetition);
    EXPECT_EQ(ChessGame::EndMessage(*game.Current()), "ResDraw3Rep");
    // The second occurrence alone ended nothing.
    EXPECT_EQ(game.Current()->parent->parent->parent->parent->endFlags, 0);
}

// Plays `plies` moves that are neither pawn moves nor captures and never
// repeat a position, so only the 50-move count can end the game.
void WalkReversibly(ChessGame& game, int plies, std::set<std::uint32_t>& seen) {
    for (int i = 0; i < plies; ++i) {
        bool played = false;
        for (const chess::GuiMove& m : chess::LegalMoves(game.position)) {
            // Pawn moves and captures would restart the 50-move count. Castling is left out too,
            // which keeps the walk to plain piece moves.
            if (chess::IsPawnCode(m.piece) || m.captured != 0 || m.IsCastling()) continue;
            if (m.to == chess::MakeSquare(4, 2)) continue;  // keep e3 free for the pawn
            // The move is tried on the board itself to get the key of the position it leads to. It
            // must be taken back before PlayMove, which expects the position before the move.
            game.position.MakeMove(m);
            const std::uint32_t key = game.position.PositionKey();
            // Asking for a legal reply as well keeps the walk from ending in mate or stalemate,
            // which would set a different end flag.
            const bool fresh = !seen.count(key) && game.position.HasLegalMove();
            game.position.UnmakeMove(m);
            if (!fresh) continue;
            seen.insert(key);
            game.PlayMove(m, false);
            played = true;
            // The list was made for the position before the move, so the loop has to end here; the
            // next ply asks for a new one.
            break;
        }
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(played) << "no fresh reversible move at ply " << i;
    }
}

TEST(GameEnd, FiftyMovesCountFromTheLastPawnMove) {
    ChessGame game;
    // The pawn keeps enough material on the board, so the game cannot end as a material draw
    // before the count is full.
    ASSERT_TRUE(game.SetupFromFen("8/8/4k3/8/8/8/4P3/4K3 w - - 0 1"));
    std::set<std::uint32_t> seen;
    // The count runs in plies: 50 moves by each side are 100 plies, so 99 must end nothing and one
    // more must.
    WalkReversibly(game, 99, seen);
    EXPECT_EQ(game.Current()->endFlags, 0);
    WalkReversibly(game, 1, seen);
    EXPECT_EQ(game.Current()->endFlags, EndFiftyMoves);
    EXPECT_EQ(ChessGame::EndMessage(*game.Current()), "ResDraw50");

    ChessGame reset;
    ASSERT_TRUE(reset.SetupFromFen("8/8/4k3/8/8/8/4P3/4K3 w - - 0 1"));
    // Keys from the first game would make the same positions look used and could leave the second
    // walk without a move.
    seen.clear();
    WalkReversibly(reset, 60, seen);
    // e3 is White's move, so a ply is added if Black is to move. After 60 plies from a White start
    // it is White's turn and nothing is added.
    if (!reset.position.whiteToMove) WalkReversibly(reset, 1, seen);
    Play(reset, "e3", false);
    // By now the game has 160 plies, 60 + 1 + 99, with no end flag. The count must therefore have
    // started again at e3, and the 100th ply after it ends the game.
    WalkReversibly(reset, 99, seen);
    EXPECT_EQ(reset.Current()->endFlags, 0);
    WalkReversibly(reset, 1, seen);
    EXPECT_EQ(reset.Current()->endFlags, EndFiftyMoves);
}

TEST(SetupFromFen, MoveNumbersFollowTheFen) {
    ChessGame game;
    ASSERT_TRUE(game.SetupFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    Play(game, "e5 Nf3");
    EXPECT_EQ(game.Current()->parent->moveNumber, 1);
    EXPECT_EQ(game.Current()->moveNumber, 2);
    // The en passant square e3 is written back as a dash, since no black pawn stands where it
    // could capture there. Compare the null move test, where White's pawn on e5 keeps f6 in the
    // text.
    EXPECT_EQ(game.header.fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");

    ASSERT_TRUE(game.SetupFromFen("4k3/8/8/8/8/8/8/4K2R w K - 12 30"));
    Play(game, "Kd2");
    // White to move at number 30 plays move 30; the number goes up only after Black's move.
    EXPECT_EQ(game.Current()->moveNumber, 30);
    EXPECT_EQ(game.header.fen, "4k3/8/8/8/8/8/8/4K2R w K - 12 30");

    // A refused position leaves the standard start.
    game.NewGame();
    // There is no black king, so the position is refused.
    EXPECT_FALSE(game.SetupFromFen("8/8/8/8/8/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(chess::WriteFen(game.position), chess::StartFen);
    EXPECT_EQ(game.tree.Root().positionKey, game.position.PositionKey());
}

TEST(NewGame, ForgetsTheRootCommentAndNotifies) {
    ChessGame game;
    RecordingServices services;
    services.Attach(game);
    Play(game, "e4 e5");
    // The root node outlives the game, unlike the moves below it, so its comment has to be cleared
    // separately.
    game.tree.Root().comment = "old";
    game.NewGame();
    EXPECT_TRUE(game.tree.Root().comment.empty());
    EXPECT_EQ(game.tree.Root().firstChild, nullptr);
    EXPECT_EQ(chess::WriteFen(game.position), chess::StartFen);
    EXPECT_EQ(services.stops, 1);
    EXPECT_EQ(services.resets, 1);
    EXPECT_FALSE(game.header.date.empty());
}

// 1.e4 e5 (1...c5 2.Nf3 (2.c3 d5) d6) 2.Nf3, left at 2...d5.
void NestedGame(ChessGame& game) {
    Play(game, "e4 e5 Nf3", false);
    // Two steps back from 2.Nf3 reach 1.e4, where c5 becomes the second child. The two steps after
    // d6 reach c5 in the same way, where c3 becomes an alternative to Nf3.
    game.StepBack(false);
    game.StepBack(false);
    Play(game, "c5 Nf3 d6", false);
    game.StepBack(false);
    game.StepBack(false);
    Play(game, "c3 d5", false);
}

TEST(Variations, DeleteRemovesOnlyTheInnermost) {
    ChessGame game;
    NestedGame(game);
    // From d5 the parents are c3 and then c5, the node where the innermost variation branches off.
    MoveNode* c5 = game.Current()->parent->parent;
    ASSERT_EQ(c5->sanEnglish, "c5");
    EXPECT_TRUE(ChessGame::InVariation(game.Current()));
    ASSERT_TRUE(game.DeleteVariation());
    EXPECT_EQ(game.Current(), c5);
    EXPECT_EQ(Children(*c5), std::vector<std::string>{"Nf3"});
    EXPECT_EQ(Children(*c5->parent), (std::vector<std::string>{"e5", "c5"}));
    const std::string fen = chess::WriteFen(game.position);
    // Only the piece placement is compared, the part of the FEN before the first blank. It shows
    // that the board went back to 1...c5 together with the current node.
    EXPECT_EQ(fen.substr(0, fen.find(' ')), "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR");
    // Once more: the c5 line goes, and the main line is left alone.
    ASSERT_TRUE(game.DeleteVariation());
    EXPECT_TRUE(game.Current()->sanEnglish == "e4");
    EXPECT_EQ(MainLine(game), "e4 e5 Nf3");
    // On the main line there is no variation to delete, so the call returns false.
    EXPECT_FALSE(game.DeleteVariation());
}

TEST(Variations, PromoteMovesTheLineToTheFront) {
    ChessGame game;
    Play(game, "e4 e5", false);
    // Each pass steps back to e4 and adds another alternative, giving the children e5, c5, e6, d5.
    for (const char* alt : {"c5", "e6", "d5"}) {
        game.StepBack(false);
        Play(game, alt, false);
    }
    game.GoToParentOf(game.Current());
    MoveNode* e6 = GameTree::ChildAt(*game.Current(), 2);
    ASSERT_TRUE(game.StepForward(e6));
    Play(game, "d4 d5", false);
    MoveNode* target = game.Current();

    // The current node is two plies below e6, yet the whole line moves from its branching point.
    // e6 goes to the front, the others keep their order, and the current node stays where it was.
    ASSERT_TRUE(game.PromoteVariation());
    EXPECT_EQ(Children(*e6->parent), (std::vector<std::string>{"e6", "e5", "c5", "d5"}));
    EXPECT_EQ(game.Current(), target);
    EXPECT_FALSE(ChessGame::InVariation(target));
    EXPECT_FALSE(game.PromoteVariation());
}

TEST(Stepping, OnPathMarksExactlyTheLineToTheCurrentNode) {
    ChessGame game;
    NestedGame(game);
    MoveNode* d5 = game.Current();
    auto pathIsMarked = [&] {
        std::set<const MoveNode*> path;
        for (const MoveNode* n = game.Current(); !n->IsRoot(); n = n->parent) path.insert(n);
        bool ok = true;
        // Every node of the tree is compared, so a mark left behind on an abandoned line fails
        // just as a missing one does.
        game.tree.ForEachNode([&](const MoveNode& n) { ok &= (n.onPath != 0) == path.count(&n); });
        return ok;
    };
    EXPECT_TRUE(pathIsMarked());
    // Jump to the main line's 2.Nf3 the way a tap in the notation does.
    MoveNode* nf3 = game.tree.Root().firstChild->firstChild->firstChild;
    // GoToParentOf stops one move short and returns the node asked for, which StepForward then
    // plays. The root has no parent, hence nullptr for it below.
    EXPECT_EQ(game.GoToParentOf(nf3), nf3);
    EXPECT_TRUE(game.StepForward(nf3));
    EXPECT_TRUE(pathIsMarked());
    EXPECT_EQ(game.GoToParentOf(&game.tree.Root()), nullptr);
    EXPECT_FALSE(game.StepForward(d5));  // not a child of the current node
    EXPECT_TRUE(pathIsMarked());
    // StepBack returns false at the root, which ends the loop.
    while (game.StepBack(false)) {
    }
    EXPECT_EQ(chess::WriteFen(game.position), chess::StartFen);
    EXPECT_TRUE(pathIsMarked());
}

TEST(Stepping, LastMoveOfAndNodeAtTextOffset) {
    ChessGame game;
    EXPECT_EQ(game.LastMoveOf(chess::White), nullptr);
    Play(game, "e4 e5 Nf3");
    MoveNode* nf3 = game.Current();
    // White made the current move, so it is the answer; for Black the answer is the parent.
    EXPECT_EQ(game.LastMoveOf(chess::White), nf3);
    EXPECT_EQ(game.LastMoveOf(chess::Black), nf3->parent);
    game.StepBack(false);
    game.StepBack(false);
    EXPECT_EQ(game.LastMoveOf(chess::Black), nullptr);  // the parent is the root

    const std::u16string& text = BuildMoveText(game.tree);  // "1.e4 e5 2.Nf3 "
    ASSERT_EQ(text, u"1.e4 e5 2.Nf3 ");
    // Offsets count characters of the text just built. The blank at 7 still belongs to e5, the
    // move number at 8 already to Nf3, and an offset past the end gives the last move.
    EXPECT_EQ(game.NodeAtTextOffset(0), game.tree.Root().firstChild);
    EXPECT_EQ(game.NodeAtTextOffset(5), nf3->parent);
    EXPECT_EQ(game.NodeAtTextOffset(7), nf3->parent);
    EXPECT_EQ(game.NodeAtTextOffset(8), nf3);
    EXPECT_EQ(game.NodeAtTextOffset(100), nf3);
}

TEST(Coach, BlunderNeedsTwoScoresAndALargeEnoughDrop) {
    struct Case {
        int before, now, levelType;
        bool blunder;
    };
    // The score must rise by more than 75, or by more than 150 for EasyLevelType. An earlier score
    // of 750 or more rules a blunder out: 750 to 900 is a rise of 150 and still gives false.
    // NoEvaluation on either side of the comparison must not be used as a number.
    const Case cases[] = {
        {0, 76, 0, true},
        {0, 75, 0, false},
        {0, 151, EasyLevelType, true},
        {0, 150, EasyLevelType, false},
        {749, 900, 0, true},
        {750, 900, 0, false},
        {-749, -600, 0, true},
        {NoEvaluation, 200, 0, false},
    };
    for (const Case& c : cases) {
        ChessGame game;
        Play(game, "e4 e5 Nf3");
        // Scores two plies apart are compared, so both follow a move by the same side.
        game.Current()->parent->parent->evaluation = c.before;
        game.Current()->evaluation = c.now;
        EXPECT_EQ(game.IsCoachBlunder(c.levelType), c.blunder)
            << c.before << " -> " << c.now << " level " << c.levelType;
    }
    ChessGame first;
    Play(first, "e4");
    first.Current()->evaluation = 300;
    EXPECT_FALSE(first.IsCoachBlunder(0));  // nothing two plies back
}

TEST(TimeLoss, AnnouncedOncePerGame) {
    ChessGame game;
    RecordingServices services;
    services.Attach(game);
    // The first call stops the game, and the second must not announce another loser.
    game.AnnounceTimeLoss(chess::Black);
    game.AnnounceTimeLoss(chess::White);
    ASSERT_EQ(services.timeLosses.size(), 1u);
    EXPECT_EQ(services.timeLosses[0], chess::Black);
    EXPECT_EQ(game.gameRunning, 0);
}

TEST(NullMove, PassesAndStepsBackCleanly) {
    ChessGame game;
    Play(game, "e4 d5 e5 f5");
    const std::string before = chess::WriteFen(game.position);
    // The blanks around f6 pick out the en passant field of the FEN. Passing gives up that
    // capture, so the field must be gone after the null move and back again after two steps back.
    ASSERT_NE(before.find(" f6 "), std::string::npos);  // en passant possible
    ASSERT_TRUE(game.PlayNullMove());
    EXPECT_EQ(game.Current()->sanEnglish, "--");
    EXPECT_FALSE(game.position.whiteToMove);
    EXPECT_EQ(chess::WriteFen(game.position).find(" f6 "), std::string::npos);
    Play(game, "Nf6");
    ASSERT_TRUE(game.StepBack(false));
    ASSERT_TRUE(game.StepBack(false));
    EXPECT_EQ(chess::WriteFen(game.position), before);

    ChessGame check;
    Play(check, "e4 f5 Qh5+");
    // Black is in check from h5 and may not pass, so the null move is refused.
    EXPECT_FALSE(check.PlayNullMove());
}

// Stacks of this depth overflow a recursive walk; the tree's walks are loops.
TEST(DeepGames, LongAndDeeplyNestedTreesAreWalkedWithoutRecursion) {
    constexpr int Depth = 50000;
    ChessGame game;
    // Main move, then the alternative the walk goes on in (a knight shuffle).
    const char* shuffle[4][2] = {{"Nc3", "Nf3"}, {"Nc6", "Nf6"}, {"Nc3", "Ng1"}, {"Nc6", "Ng8"}};
    for (int i = 0; i < Depth; ++i) {
        // Each step adds a move and an alternative to it, and goes on in the
        // alternative: every level is a variation inside the one before.
        const int ply = i % 4;
        Play(game, shuffle[ply][0], false);
        game.StepBack(false);
        Play(game, shuffle[ply][1], false);
    }
    const std::u16string& display = BuildMoveText(game.tree);
    EXPECT_GT(display.size(), static_cast<std::size_t>(Depth) * 4);
    const std::string pgn = BuildMoveTextPgn(game.tree);
    // Each of the Depth levels opens one variation and closes it, so the brackets must match that
    // number exactly.
    EXPECT_EQ(std::count(pgn.begin(), pgn.end(), '('), Depth);
    EXPECT_EQ(std::count(pgn.begin(), pgn.end(), ')'), Depth);
    EXPECT_NE(game.NodeAtTextOffset(static_cast<std::int32_t>(display.size())), nullptr);

    // Read back, the game has the same shape.
    ChessGame again;
    const LoadResult r = testing::LoadText(again, FormatGame(game));
    ASSERT_TRUE(r.ok) << r.error;
    // Equal move text means the same moves with the same nesting, so comparing the strings stands
    // in for walking both trees.
    EXPECT_EQ(BuildMoveTextPgn(again.tree), pgn);
    game.NewGame();  // frees 2 * Depth nodes
    EXPECT_EQ(game.tree.Root().firstChild, nullptr);
}

}  // namespace
}  // namespace velmora::game
