// The main frame's move path and commands through real key and mouse events:
// what reaches the game, the engine, the board, the sounds and the dialogs.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>

#include "chess/fen_text.h"
#include "database/game_io.h"
#include "views/frame_fixture.h"

namespace velmora::views::testing {
namespace {

// The name must be a lower-case file letter followed by a rank digit, because both characters
// become zero-based numbers without a check: "e2" gives file 4 and rank 1.
chess::Square Sq(const char* name) {
    return chess::MakeSquare(name[0] - 'a', name[1] - '1');
}

// An empty list passes, since no entry can fail the prefix, so the callers assert the number of
// sounds first. rfind with start position 0 can match at index 0 alone, which makes it a prefix
// test.
bool AllStartWith(const std::vector<std::string>& sounds, const std::string& prefix) {
    for (const std::string& s : sounds)
        if (s.rfind(prefix, 0) != 0) return false;
    return true;
}

using MoveInput = FrameFixture;

TEST_F(MoveInput, UserMoveWithTheMouseIsPlayedWithASoundAndTheEngineIsAskedToThink) {
    UserMove(Sq("e2"), Sq("e4"));
    EXPECT_EQ(MainLine(), "e4");
    ASSERT_EQ(platform.sounds.size(), 1u);
    EXPECT_TRUE(AllStartWith(platform.sounds, "WAV_MOV"));
    // The last engine call is what counts here: whatever the move path sends before it, the think
    // request has to come after the move. In analysis mode the same place holds "Request2", and
    // for pondering "Request3".
    EXPECT_EQ(engine.calls.back(), "Request1");
    EXPECT_FALSE(ArrowBetween(Sq("e2"), Sq("e4")));

    // The engine's capture: its own sound and the yellow arrow.
    game::testing::Play(game, "e5 Nf3 d5");
    // The three moves went into the game object without the frame, so the views are refreshed by
    // hand before the next move comes through the frame.
    frame->MainView()->RefreshViews(true);
    // The sound of e2-e4 is still in the list. Clearing it makes the count of one below belong to
    // the capture.
    platform.sounds.clear();
    EngineMove("Nxe5");
    ASSERT_EQ(platform.sounds.size(), 1u);
    EXPECT_TRUE(AllStartWith(platform.sounds, "WAV_CAP"));
    EXPECT_TRUE(ArrowBetween(Sq("f3"), Sq("e5")));

    // A replayed move is silent and takes the arrow away.
    Key(Qt::Key_Left);
    // Cleared after the step back, so that the empty list below speaks for the Right key and the
    // replayed move.
    platform.sounds.clear();
    Key(Qt::Key_Right);
    EXPECT_EQ(CurrentSan(), "Nxe5");
    EXPECT_TRUE(platform.sounds.empty());
    EXPECT_FALSE(ArrowBetween(Sq("f3"), Sq("e5")));
}

TEST_F(MoveInput, NoSoundWhenMoveSoundIsOffAndNoArrowWhenMarkLastMoveIsOff) {
    config.moveSound = 0;
    config.markLastMove = 0;
    UserMove(Sq("e2"), Sq("e4"));
    EngineMove("e5");
    EXPECT_EQ(MainLine(), "e4 e5");
    EXPECT_TRUE(platform.sounds.empty());
    // The squares are those of the engine's move, the kind that gets an arrow when the setting is
    // on. The user's e2-e4 gets none even then, so checking it would prove nothing.
    EXPECT_FALSE(ArrowBetween(Sq("e7"), Sq("e5")));
}

// An engine answer carries the number of the request it belongs to, and the frame plays it if that
// number is still the current one. This keeps a late answer from being played in a position the
// engine was not asked about.
TEST_F(MoveInput, AStaleEngineMoveIsDropped) {
    UserMove(Sq("e2"), Sq("e4"));
    const std::uint32_t asked = engine.request;
    // The user takes the move back before the engine answered: a new request.
    Key(Qt::Key_Left);
    // Stands for the search that follows the take-back. It moves the current number on, while the
    // answer posted next still carries the older number kept in `asked`.
    engine.Request(kEngineThinking, false);
    frame->PostEngineMove(Move("e4"), asked);
    Settle();
    EXPECT_TRUE(game.Current()->IsRoot());
    // The same post a second time is stale too, even for the current number.
    frame->PostEngineMove(Move("d4"), engine.request);
    // Both posts are queued before Settle runs and carry the same number. The d4 uses that number
    // up, so the e4 behind it is dropped although it was current when posted.
    frame->PostEngineMove(Move("e4"), engine.request);
    Settle();
    EXPECT_EQ(CurrentSan(), "d4");
    // The two children are the user's e4, which stays in the tree after the Left key, and the d4
    // of the accepted post.
    EXPECT_EQ(game::GameTree::ChildCount(game.tree.Root()), 2u);
}

// After 1.e4 the engine searches on the expected 1...e5. If the user plays it, that search is
// still of use and gets a single "PonderHit"; after 1...c5 it is worthless and must be stopped
// before a new request.
TEST_F(MoveInput, APonderedMoveGoesOnSearchingAnyOtherStopsAndAsksAgain) {
    struct Case {
        const char* reply;
        bool hit;
    };
    for (const Case& c : {Case{"e5", true}, Case{"c5", false}}) {
        SCOPED_TRACE(c.reply);
        // A fresh game for both cases: with 1...e5 still in the tree, playing 1...c5 beside it
        // would bring up the question about adding a move.
        game.NewGame();
        EngineMove("e4");
        // The engine ponders on 1...e5 after its move.
        engine.SetExpectedMove(Move("e5"));
        engine.state = kEnginePondering;
        // Drops the calls caused by the engine's own move, because the hit case compares the whole
        // list and tolerates no extra entry.
        engine.calls.clear();
        const chess::GuiMove reply = Move(c.reply);
        UserMove(reply.from, reply.to);
        EXPECT_EQ(CurrentSan(), c.reply);
        if (c.hit) {
            EXPECT_EQ(engine.calls, std::vector<std::string>{"PonderHit"});
        } else {
            EXPECT_EQ(engine.Count("Stop"), 2);
            EXPECT_EQ(engine.calls.back(), "Request1");
        }
    }
}

TEST_F(MoveInput, AfterTheEngineMovesItPondersOnItsExpectedReply) {
    engine.snapshot.ponderMove = Move("e4");
    engine.snapshot.ponderMove = {};  // none first
    EngineMove("e4");
    // An empty ponder move means there is no expected reply, so after 1.e4 no ponder request may
    // be sent.
    EXPECT_EQ(engine.Count("Request3"), 0);
    engine.snapshot.ponderMove = Move("e5");
    // Taking e4 back lets the engine play the same move again, this time with 1...e5 as the reply
    // to ponder on.
    game.StepBack(true);
    EngineMove("e4");
    EXPECT_EQ(engine.calls.back(), "Request3");
    // The request alone is not enough: the engine must also be told which reply it is searching
    // on, since a later user move is judged as hit or miss against it.
    EXPECT_TRUE(chess::SameMove(engine.expected, Move("e5")));
}

TEST_F(MoveInput, AFinishedGameTakesNoMoreMovesAndTheResultIsShownOnce) {
    // The capture leaves the two kings alone: a draw.
    ASSERT_TRUE(game.SetupFromFen("8/8/8/4k3/8/8/3qK3/8 w - - 0 1"));
    frame->MainView()->RefreshViews(true);
    UserMove(Sq("e2"), Sq("d2"));
    EXPECT_EQ(CurrentSan(), "Kxd2");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], catalog.Text(app::MessageKey::ResDrawLowMat));
    // A user move normally ends in a think request. Here the move itself ended the game, so there
    // is nothing left to search.
    EXPECT_EQ(engine.Count("Request1"), 0);
    // The black king's legal step is refused with a beep.
    const int beeps = platform.beeps;
    // The square e4 is not attacked by the king on d2, so the refusal comes from the finished game
    // and not from the rules of movement.
    UserMove(Sq("e5"), Sq("e4"));
    EXPECT_EQ(CurrentSan(), "Kxd2");
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(MoveInput, CancellingTheAddMoveQuestionPlaysNothing) {
    game::testing::Play(game, "e4 e5");
    // Stepping back leaves 1...e5 in the tree as the stored continuation. Playing 1...c5 from here
    // therefore differs from what is stored and raises the question.
    game.StepBack(false);
    frame->MainView()->RefreshViews(true);
    dialogs.addMove = {game::AddMoveCancel, -1};
    UserMove(Sq("c7"), Sq("c5"));
    EXPECT_EQ(dialogs.Count("AddMove"), 1);
    EXPECT_EQ(CurrentSan(), "e4");
    EXPECT_TRUE(platform.sounds.empty());
    dialogs.addMove = {game::AddMoveNewLine, -1};
    UserMove(Sq("c7"), Sq("c5"));
    // The new line is added behind the stored move: e5 stays first and remains the main
    // continuation, c5 becomes its sibling. The parent is read because c5 is now the current move.
    EXPECT_EQ(game::testing::Children(*game.Current()->parent),
              (std::vector<std::string>{"e5", "c5"}));
}

TEST_F(MoveInput, ThePawnPromotesToThePieceChosen) {
    ASSERT_TRUE(game.SetupFromFen("8/P6k/8/8/8/8/8/K7 w - - 0 1"));
    frame->MainView()->RefreshViews(true);
    // A knight is chosen because a queen could also come from code that promotes without asking.
    dialogs.promotion = chess::Knight;
    UserMove(Sq("a7"), Sq("a8"));
    EXPECT_EQ(CurrentSan(), "a8=N");
}

// The coach compares the scores of two engine moves in a row. With yes, the engine's last move and
// the user's move before it are both taken back and deleted, so the user can try again from the
// position after 1.e4.
TEST_F(MoveInput, CoachYesTakesBackBothMovesAndRemovesThem) {
    // With no expected reply the engine does not start to ponder after its moves, which keeps this
    // test to the coach.
    engine.snapshot.ponderMove = {};
    EngineMove("e4", 20);
    UserMove(Sq("f7"), Sq("f6"));
    dialogs.answers = {true};
    // The score goes from 20 with e4 to 120 with d4. This rise of 100 after the user's 1...f6 is
    // what triggers the question.
    EngineMove("d4", 120);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], catalog.Text(app::MessageKey::CoachBadMove));
    EXPECT_EQ(CurrentSan(), "e4");
    // Stepping back alone would leave f6 in the tree as a continuation; the empty child list shows
    // that it was removed.
    EXPECT_EQ(game.Current()->firstChild, nullptr);
    // The counter must be back at zero once the two take-backs are done. The Left key below checks
    // the effect: stepping back from e5 keeps it in the tree.
    EXPECT_EQ(frame->UndoCounter, 0);
    // Later Back commands keep the moves again.
    game::testing::Play(game, "e5");
    Key(Qt::Key_Left);
    EXPECT_EQ(game::testing::Children(*game.Current()), std::vector<std::string>{"e5"});
}

TEST_F(MoveInput, CoachStaysQuietForASmallChangeAndAtTheEasyLevelsTolerance) {
    struct Case {
        int before, after, levelType;
    };
    // The first case rises by just 40. The second rises by 400 from 800 and still stays quiet, so
    // the size of the change alone does not decide. The third repeats the scores that raised the
    // question above, 20 and 120, at level type 3.
    for (const Case& c : {Case{20, 60, 2}, Case{800, 1200, 2}, Case{20, 120, 3}}) {
        game.NewGame();
        dialogs.questions.clear();
        engine.levelType = c.levelType;
        EngineMove("e4", c.before);
        UserMove(Sq("f7"), Sq("f6"));
        EngineMove("d4", c.after);
        EXPECT_TRUE(dialogs.questions.empty()) << c.before << " " << c.after;
        EXPECT_EQ(MainLine(), "e4 f6 d4");
    }
}

TEST_F(MoveInput, PostedCommandsWaitUntilTheQuestionIsAnswered) {
    EngineMove("e4", 20);
    UserMove(Sq("f7"), Sq("f6"));
    std::string seenWhileAsking;
    dialogs.answers = {false};
    // The callback runs in the middle of EngineMove, while the question is unanswered. Settle lets
    // events run at that point, so the Left command is held back by the frame and not just waiting
    // for the event loop.
    dialogs.whileAsking = [&] {
        // The user pressed Left while the question was open.
        frame->PostCommand(ID_TOOL_BACK);
        Settle();
        seenWhileAsking = CurrentSan();
    };
    EngineMove("d4", 120);
    EXPECT_EQ(seenWhileAsking, "d4");
    // After the answer the held command runs as an ordinary Back: from d4 to f6. The answer was
    // no, so nothing is deleted and d4 stays in the main line.
    EXPECT_EQ(CurrentSan(), "f6");
    EXPECT_EQ(MainLine(), "e4 f6 d4");
}

TEST_F(MoveInput, TrainingRefusesAWrongMoveAndPlaysThePuzzlesReply) {
    // The solution stores two replies to Ra8+, with Kd7 as the main one. The test thus also shows
    // which of them is played for the opponent.
    ASSERT_TRUE(game::testing::LoadText(game,
                                        "[FEN \"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"]\n"
                                        "[SetUp \"1\"]\n\n1. Ra8+ Kd7 (1... Ke7) *\n")
                    .ok);
    game.TacticsMode = 1;
    game.playMode = game::HumanHuman;
    frame->MainView()->RefreshViews(true);
    dialogs.answers = {true};
    UserMove(Sq("a1"), Sq("a7"));
    EXPECT_TRUE(game.Current()->IsRoot());
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], catalog.Text(app::MessageKey::NotTheRightMove));
    // Yes asks for the hint, which shows the stored solution.
    EXPECT_EQ(platform.waits.back(), 500);

    UserMove(Sq("a1"), Sq("a8"));
    EXPECT_EQ(MainLine(), "Ra8+ Kd7");
    EXPECT_EQ(CurrentSan(), "Kd7");
    // Ra1-a7 was a legal move but left nothing in the tree. Otherwise the puzzle would have gained
    // a second first move.
    EXPECT_EQ(game::GameTree::ChildCount(game.tree.Root()), 1u);
}

TEST_F(MoveInput, TrainingAsksForTheNextPuzzleAfterTheLastSolutionMove) {
    // The single stored move is mate on the back rank. It ends the solution and the game at once,
    // so a result box and the question about the next puzzle compete here, and the question must
    // win.
    ASSERT_TRUE(game::testing::LoadText(game,
                                        "[FEN \"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\"]\n"
                                        "[SetUp \"1\"]\n\n1. Ra8# *\n")
                    .ok);
    game.TacticsMode = 1;
    game.playMode = game::HumanHuman;
    frame->MainView()->RefreshViews(true);
    dialogs.answers = {false};
    UserMove(Sq("a1"), Sq("a8"));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], catalog.Text(app::MessageKey::TacticsContinue));
    // Answering no to the next puzzle leaves training.
    EXPECT_EQ(game.TacticsMode, 0);
    // No result box while training, and no reply was played.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(CurrentSan(), "Ra8#");
}

using Navigation = FrameFixture;

TEST_F(Navigation, LeftAtTheStartDoesNothingAndLeavesTheAnalysisRunning) {
    engine.state = kEngineAnalysing;
    game.playMode = game::Analyse;
    Key(Qt::Key_Left);
    EXPECT_TRUE(game.Current()->IsRoot());
    // The empty call list says more than the state below: a stop followed by a new request would
    // end in the same state, but the analysis so far would be lost.
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(engine.state, kEngineAnalysing);
}

TEST_F(Navigation, BackAndForwardStepAndRestartTheAnalysis) {
    game::testing::Play(game, "e4 e5");
    game.playMode = game::Analyse;
    Key(Qt::Key_Left);
    EXPECT_EQ(CurrentSan(), "e4");
    // The whole list is compared: one step gives one stop and one new analysis request, in that
    // order, so the analysis does not go on with the position just left.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Stop", "Request2"}));
    Key(Qt::Key_Right);
    EXPECT_EQ(CurrentSan(), "e5");
    EXPECT_EQ(engine.calls.back(), "Request2");
}

TEST_F(Navigation, KeysTheBoardDoesNotTakeReachTheFrame) {
    game::testing::Play(game, "e4 e5");
    EXPECT_EQ(frame->MainView()->focusProxy(), Board());
    // The key goes to the board widget itself, which holds the focus for the main view. The
    // command runs only if the board lets the key through.
    QTest::keyClick(Board(), Qt::Key_Left);
    Settle();
    EXPECT_EQ(CurrentSan(), "e4");
    QTest::keyClick(Board(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(config.layoutMode, 1);
}

TEST_F(Navigation, UpStopsAtTheBranchPointThenAtTheStartDownGoesToTheEnd) {
    game::testing::Play(game, "e4 e5 Nf3");
    // Back to 1...e5, so that 2.Nc3 becomes a second continuation beside 2.Nf3. The current move
    // then ends up on f4, three moves inside the variation.
    game.StepBack(false);
    game::testing::Play(game, "Nc3 Nc6 f4");
    frame->UpdateCommandStates();
    EXPECT_EQ(frame->Action(ID_EDIT_GOTO_START)->text(),
              QString::fromStdU16String(catalog.Text(app::MessageKey::EditGotoStartOfLine)));
    // From f4 the first Up goes to e5, where the variation leaves the main line, and the second
    // goes on to the start. The text of the command changes with it, from start of line to start
    // of game.
    Key(Qt::Key_Up);
    EXPECT_EQ(CurrentSan(), "e5");
    EXPECT_EQ(frame->Action(ID_EDIT_GOTO_START)->text(),
              QString::fromStdU16String(catalog.Text(app::MessageKey::EditGotoStartOfGame)));
    Key(Qt::Key_Up);
    EXPECT_TRUE(game.Current()->IsRoot());
    EXPECT_FALSE(frame->Action(ID_EDIT_GOTO_START)->isEnabled());
    // Down follows the first continuation at each branch, so from the start it ends on Nf3 and not
    // on the f4 where the test began.
    Key(Qt::Key_Down);
    EXPECT_EQ(CurrentSan(), "Nf3");
    EXPECT_FALSE(frame->Action(ID_TOOL_FORWARD)->isEnabled());
}

TEST_F(Navigation, ForwardWithTwoContinuationsAsksAndCancelPlaysNothing) {
    game::testing::Play(game, "e4");
    game.StepBack(false);
    game::testing::Play(game, "d4");
    game.StepBack(false);
    frame->MainView()->RefreshViews(true);
    dialogs.selectLine = -1;
    Key(Qt::Key_Right);
    EXPECT_EQ(dialogs.Count("SelectLine"), 1);
    EXPECT_TRUE(game.Current()->IsRoot());
    // The answer is a zero-based index into the continuations, in the order they were added: 0 is
    // e4 and 1 is d4. A value of -1 means cancelled.
    dialogs.selectLine = 1;
    Key(Qt::Key_Right);
    EXPECT_EQ(CurrentSan(), "d4");
    EXPECT_TRUE(platform.sounds.empty());
    // Training never asks: the main continuation is played.
    game.StepBack(false);
    game.TacticsMode = 1;
    Key(Qt::Key_Right);
    // Still two, the count from the cancelled and the answered question above, so the step in
    // training asked nothing.
    EXPECT_EQ(dialogs.Count("SelectLine"), 2);
    EXPECT_EQ(CurrentSan(), "e4");
}

TEST_F(Navigation, ReplayStopsByItselfAtTheLastMoveWithoutSounds) {
    game::testing::Play(game, "e4 e5 Nf3 Nc6");
    // StepBack returns false at the root, so this loop rewinds to the start, where the replay
    // needs to begin to have moves to play.
    while (game.StepBack(false)) {
    }
    config.replaySpeedMs = 5;
    Trigger(ID_EDIT_REPLAY_GAME);
    EXPECT_TRUE(frame->ReplayRunning());
    EXPECT_EQ(CurrentSan(), "e4");  // the first step at once
    // The wait is limited to 200 rounds of 5 ms, about a second. A replay that does not stop then
    // fails the test below instead of hanging it.
    for (int i = 0; i < 200 && frame->ReplayRunning(); ++i) QTest::qWait(5);
    EXPECT_FALSE(frame->ReplayRunning());
    EXPECT_EQ(CurrentSan(), "Nc6");
    EXPECT_TRUE(platform.sounds.empty());
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->Action(ID_EDIT_REPLAY_GAME)->isChecked());
}

TEST_F(Navigation, BackDuringReplayStopsItFirst) {
    game::testing::Play(game, "e4 e5 Nf3 Nc6");
    while (game.StepBack(false)) {
    }
    // With a minute between steps the timer cannot fire during the test. The replay has played
    // just e4 at once, so a single Left leads back to the start.
    config.replaySpeedMs = 60000;
    Trigger(ID_EDIT_REPLAY_GAME);
    ASSERT_TRUE(frame->ReplayRunning());
    Key(Qt::Key_Left);
    EXPECT_FALSE(frame->ReplayRunning());
    EXPECT_TRUE(game.Current()->IsRoot());
}

using Commands = FrameFixture;

TEST_F(Commands, AnalysisOnAndOffReturnsToTheModeItCameFrom) {
    // Two starting modes are tried, because a fixed mode on return would be right for one of them
    // by chance.
    for (game::PlayMode mode : {game::HumanHuman, game::CompHuman}) {
        game.playMode = mode;
        ClickTool(ID_TOOL_ANALYSIS);
        EXPECT_EQ(game.playMode, game::Analyse);
        EXPECT_EQ(engine.state, kEngineAnalysing);
        frame->UpdateCommandStates();
        EXPECT_TRUE(frame->Action(ID_TOOL_ANALYSIS)->isChecked());
        ClickTool(ID_TOOL_ANALYSIS);
        EXPECT_EQ(game.playMode, mode);
        EXPECT_EQ(engine.state, kEngineIdle);
        EXPECT_FALSE(frame->Action(ID_TOOL_ANALYSIS)->isChecked());
    }
}

TEST_F(Commands, ComputerMoveByEngineState) {
    // Idle: the engine plays the side to move.
    game.playMode = game::HumanHuman;
    game.TacticsMode = 1;
    ClickTool(ID_TOOL_COMPUTER_MOVE);
    EXPECT_EQ(game.playMode, game::CompHuman);
    EXPECT_EQ(game.TacticsMode, 0);
    // The full list is compared, so the idle case may send no stop before its request.
    EXPECT_EQ(engine.calls, std::vector<std::string>{"Request1"});
    // Thinking: it moves now, after a short wait.
    engine.calls.clear();
    // No state is set by hand here: the request made by the first click has left the engine
    // thinking.
    ClickTool(ID_TOOL_COMPUTER_MOVE);
    EXPECT_EQ(engine.calls, std::vector<std::string>{"MoveNow"});
    EXPECT_EQ(platform.waits.back(), 50);
    // Pondering: stop and think instead.
    engine.calls.clear();
    engine.state = kEnginePondering;
    ClickTool(ID_TOOL_COMPUTER_MOVE);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Stop", "Request1"}));
    // Analysing: the analysis' best move is played as the user's.
    engine.calls.clear();
    engine.state = kEngineAnalysing;
    game.playMode = game::Analyse;
    engine.snapshot.bestMove = Move("d4");
    ClickTool(ID_TOOL_COMPUTER_MOVE);
    EXPECT_EQ(CurrentSan(), "d4");
    // After the analysis move is played, the play mode is still analysis, so the new position is
    // analysed and not handed to the engine to play.
    EXPECT_EQ(engine.calls.back(), "Request2");
    // Analysing without a result yet: nothing.
    engine.state = kEngineAnalysing;
    engine.snapshot.bestMove = {};
    ClickTool(ID_TOOL_COMPUTER_MOVE);
    // The line still holds just the d4 of the step before, so an empty best move was not taken for
    // a move.
    EXPECT_EQ(MainLine(), "d4");
}

TEST_F(Commands, LayoutAndFlipToggleTheirSettingAndTheirButtons) {
    EXPECT_EQ(config.layoutMode, 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(config.layoutMode, 1);
    EXPECT_TRUE(frame->MainView()->EngineInfo()->isVisible());
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(ID_TOOL_LAYOUT)->isChecked());
    ClickTool(ID_TOOL_LAYOUT);
    EXPECT_EQ(config.layoutMode, 0);
    EXPECT_FALSE(frame->MainView()->EngineInfo()->isVisible());

    ClickTool(ID_TOOL_FLIP_BOARD);
    EXPECT_TRUE(config.flipBoard);
    EXPECT_TRUE(frame->Action(ID_TOOL_FLIP_BOARD)->isChecked());
    // Flipped, e2 is near the top of the board: the move still works.
    UserMove(Sq("e2"), Sq("e4"));
    EXPECT_EQ(CurrentSan(), "e4");
    // Qt counts y from the top downwards, so the smaller value means that e2 now lies above e7.
    EXPECT_LT(Board()->SquareRect(Sq("e2")).y(), Board()->SquareRect(Sq("e7")).y());
}

TEST_F(Commands, NewGameResetsAndSetupPositionStartsFromTheDialogsPosition) {
    game::testing::Play(game, "e4 e5");
    game.playMode = game::HumanHuman;
    Trigger(ID_FILE_NEW_GAME);
    EXPECT_TRUE(game.Current()->IsRoot());
    // The missing child shows that the tree was emptied. Being at the root alone would also be
    // true after a rewind.
    EXPECT_EQ(game.tree.Root().firstChild, nullptr);
    EXPECT_EQ(game.playMode, game::CompHuman);

    chess::GuiPosition position;
    // Black to move and move number 12 differ from the values of a normal start, so the text
    // comparison below shows whether both survive the way through the dialog.
    ASSERT_TRUE(chess::ReadFen(position, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 12"));
    dialogs.setupPosition = position;
    engine.state = kEngineAnalysing;
    game.playMode = game::Analyse;
    Trigger(ID_EDIT_SETUP_POSITION);
    EXPECT_EQ(chess::WriteFen(game.position), "4k3/8/8/8/8/8/4P3/4K3 b - - 0 12");
    // Unlike a new game, which goes back to playing against the engine, a new position keeps the
    // analysis mode and is analysed at once.
    EXPECT_EQ(game.playMode, game::Analyse);
    EXPECT_EQ(engine.calls.back(), "Request2");
}

TEST_F(Commands, LoadGameAsksForADatabaseListsItAndLoadNextGameFollows) {
    const std::filesystem::path file = dir / "three.pgn";
    test_support::WriteBytes(file,
                             "[White \"A\"]\n\n1. e4 *\n\n[White \"B\"]\n\n1. d4 *\n\n"
                             "[White \"C\"]\n\n1. c4 *\n");
    // Cancelled file dialog: nothing opens, no list.
    Trigger(ID_FILE_LOAD_GAME);
    EXPECT_EQ(dialogs.Count("SelectGame"), 0);
    dialogs.openFile = file.string();
    dialogs.selectGame.accepted = true;
    // Games are counted from 1, so 2 picks the game whose White is "B".
    dialogs.selectGame.game = 2;
    dialogs.selectGame.flags = {0, 1, 1, 0};
    dialogs.selectGame.columnWidths = {40, 150, 100, 50, 40};
    Trigger(ID_FILE_LOAD_GAME);
    EXPECT_EQ(game.header.white, "B");
    EXPECT_EQ(config.gameListFlags, (std::array<bool, 4>{false, true, true, false}));
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(ID_FILE_LOAD_NEXT_GAME)->isEnabled());
    // Next goes from game 2 to game 3, the last one. The one after that wraps to game 1 and
    // announces it with a beep.
    Trigger(ID_FILE_LOAD_NEXT_GAME);
    EXPECT_EQ(game.header.white, "C");
    const int beeps = platform.beeps;
    Trigger(ID_FILE_LOAD_NEXT_GAME);
    EXPECT_EQ(game.header.white, "A");
    EXPECT_EQ(platform.beeps, beeps + 1);  // wrapped round
}

TEST_F(Commands, SaveGameAppendsOrReplacesAndReportsFailures) {
    const std::filesystem::path file = dir / "mine.pgn";
    test_support::WriteBytes(file, "[White \"Old\"]\n\n1. e4 *\n");
    ASSERT_TRUE(database.OpenDatabase(file.string()));
    ASSERT_TRUE(database::LoadGame(database, game, 1).ok);
    game::testing::Play(game, "e4 c5");
    dialogs.gameDetails.accepted = true;
    // The dialog hands back a complete header, so it starts as a copy of the loaded game's header
    // and just the White name is changed.
    dialogs.gameDetails.header = game.header;
    dialogs.gameDetails.header.white = "Saved";
    Trigger(ID_FILE_SAVE_GAME);
    EXPECT_EQ(dialogs.Count("GameDetailsSave"), 1);
    EXPECT_EQ(database.NumberOfGames(), 2);
    EXPECT_EQ(game.header.white, "Saved");
    dialogs.gameDetails.replace = true;
    dialogs.gameDetails.header.white = "Replaced";
    Trigger(ID_FILE_SAVE_GAME);
    EXPECT_EQ(database.NumberOfGames(), 2);
    game::GameHeader first;
    // The header is read back from the database, not from the game in memory. It shows that the
    // replace hits game 1, the one that was loaded, although a second game was appended in
    // between.
    ASSERT_TRUE(database::ReadGameHeader(database, 1, first));
    EXPECT_EQ(first.white, "Replaced");
    EXPECT_TRUE(dialogs.messages.empty());
    // Without a database the append fails with its message.
    database.fileName.clear();
    dialogs.gameDetails.replace = false;
    Trigger(ID_FILE_SAVE_GAME);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], catalog.Text(app::MessageKey::CannotSaveGame));
}

TEST_F(Commands, AboutShowsTheHashSizeAndHelpOpensTheLanguagesPage) {
    Trigger(ID_HELP_ABOUT);
    ASSERT_EQ(dialogs.about.size(), 1u);
    EXPECT_EQ(dialogs.about[0].hashText, catalog.Format(app::MessageKey::HashSize, 12288));
    EXPECT_NE(dialogs.about[0].productName.find(u"Velmora"), std::u16string::npos);

    // The help pages arrive with the manual; a page that is there opens.
    const std::filesystem::path assets = dir / "assets";
    std::filesystem::create_directories(assets / "help");
    test_support::WriteBytes(assets / "help" / "VelmoraEnglish.html", "<html></html>");
    context->assetsDirectory = assets;
    // The copy is taken after the assets directory is set, and it is declared before the frame so
    // that it outlives it.
    FrameContext helpContext = *context;
    CMainFrame helpFrame(helpContext);
    helpFrame.OnCommand(ID_HELP_HELP);
    EXPECT_EQ(platform.helpPages, std::vector<std::string>{"VelmoraEnglish.html#Main_Contents"});
    // A catalogue installed before the manual shipped names the ".htp" page.
    catalog.LoadFromBytes("HelpFileLanguage,\"VelmoraDeutsch.htp\"\n");
    // The catalogue names a ".htp" page while the folder holds the ".html" one. The page that
    // opens must be the existing file, with the anchor unchanged.
    test_support::WriteBytes(assets / "help" / "VelmoraDeutsch.html", "<html></html>");
    helpFrame.OnCommand(ID_HELP_HELP);
    EXPECT_EQ(platform.helpPages.back(), "VelmoraDeutsch.html#Main_Contents");
    std::filesystem::remove(assets / "help" / "VelmoraDeutsch.html");
    std::filesystem::remove(assets / "help" / "VelmoraEnglish.html");
    const int beeps = platform.beeps;
    helpFrame.OnCommand(ID_HELP_HELP);
    EXPECT_EQ(platform.beeps, beeps + 1);
}

TEST_F(Commands, CommandsOfLaterWindowsSayTheyAreNotAvailableYet) {
    for (int id : {ID_EDIT_SEARCH_ONLINE}) {
        dialogs.notAvailable.clear();
        frame->OnCommand(id);
        EXPECT_EQ(dialogs.notAvailable.size(), 1u) << id;
    }
    // Show Threat does nothing while the engine thinks.
    engine.state = kEngineThinking;
    // The command is called directly, past its disabled action, so the handler itself has to
    // refuse while the engine thinks.
    frame->OnCommand(ID_HELP_SHOW_THREAT);
    EXPECT_TRUE(engine.calls.empty());
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->Action(ID_HELP_SHOW_THREAT)->isEnabled());
}

TEST_F(Commands, CopyAndPasteAGameAndAPosition) {
    game::testing::Play(game, "e4 e5 Nf3");
    game.header.white = "Copied";
    Trigger(ID_EDIT_COPY_GAME);
    const QString pgn = QApplication::clipboard()->text();
    EXPECT_TRUE(pgn.contains(QStringLiteral("[White \"Copied\"]\n")));
    EXPECT_FALSE(pgn.contains(QLatin1Char('\r')));
    EXPECT_TRUE(pgn.contains(QStringLiteral("Nf3")));
    Trigger(ID_FILE_NEW_GAME);
    QApplication::clipboard()->setText(pgn);
    Trigger(ID_EDIT_PASTE);
    EXPECT_EQ(MainLine(), "e4 e5 Nf3");
    EXPECT_EQ(game.header.white, "Copied");
    // At least one stop is asked for, not an exact number, because the other commands of this test
    // may stop the engine as well.
    EXPECT_GE(engine.Count("Stop"), 1);

    // Goes to the end of the pasted game, so the copied position is the one after 2.Nf3 with Black
    // to move.
    Key(Qt::Key_Down);
    Trigger(ID_EDIT_COPY_POSITION);
    const std::string fen = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(fen, chess::WriteFen(game.position));
    Trigger(ID_FILE_NEW_GAME);
    QApplication::clipboard()->setText(QString::fromStdString(fen));
    Trigger(ID_EDIT_PASTE);
    EXPECT_EQ(chess::WriteFen(game.position), fen);
    EXPECT_EQ(game.tree.Root().firstChild, nullptr);

    // Text that is neither leaves the game alone, with a beep.
    game::testing::Play(game, "Nc6");
    QApplication::clipboard()->setText(QStringLiteral("no chess here"));
    const int beeps = platform.beeps;
    Trigger(ID_EDIT_PASTE);
    EXPECT_EQ(CurrentSan(), "Nc6");
    EXPECT_EQ(platform.beeps, beeps + 1);
}

TEST_F(Commands, ADroppedDatabaseOpensWithItsGameList) {
    const std::filesystem::path file = dir / "dropped.pgn";
    test_support::WriteBytes(file, "[White \"D\"]\n\n1. e4 *\n");
    // The mime data must outlive both events, since they keep a pointer to it and do not copy it.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &enter);
    // Qt offers a drop just to a widget that accepted the drag. Both events are sent by hand here,
    // so the acceptance needs its own check.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &drop);
    Settle();
    EXPECT_EQ(database.fileName, file.string());
    EXPECT_EQ(dialogs.Count("SelectGame"), 1);
}

TEST_F(Commands, ExitRunsTheCloseSequenceOnce) {
    Trigger(ID_FILE_EXIT);
    Settle();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(closeSequences, 1);
    // Closing the already hidden frame a second time must not run the sequence again, which the
    // unchanged counter shows.
    frame->close();
    EXPECT_EQ(closeSequences, 1);
}

TEST_F(Commands, ToolButtonsKeepTheirIconsWhenChecked) {
    for (int id : {ID_TOOL_ANALYSIS, ID_TOOL_LAYOUT, ID_TOOL_FLIP_BOARD}) {
        ClickTool(id);
        frame->UpdateCommandStates();
        auto* button =
            qobject_cast<QToolButton*>(frame->ToolBar()->widgetForAction(frame->Action(id)));
        // The cast gives null if the toolbar shows the action with another kind of widget, and the
        // checks below would then read through it.
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isChecked()) << id;
        EXPECT_FALSE(button->icon().isNull()) << id;
    }
}

TEST_F(Commands, EveryToolButtonAndViewHasAnAccessibleName) {
    int buttons = 0;
    for (QAction* action : frame->ToolBar()->actions()) {
        QWidget* widget = frame->ToolBar()->widgetForAction(action);
        ASSERT_NE(widget, nullptr);
        EXPECT_FALSE(widget->accessibleName().isEmpty());
        ++buttons;
    }
    // The fixed count keeps the loop from passing on an empty toolbar, and makes an added or lost
    // button show up here.
    EXPECT_EQ(buttons, 7);
    for (QWidget* view : std::initializer_list<QWidget*>{Board(), frame->MainView()->Notation(),
                                                         frame->MainView()->Clock(),
                                                         frame->MainView()->EngineInfo()})
        EXPECT_FALSE(view->accessibleName().isEmpty());
}

}  // namespace
}  // namespace velmora::views::testing
