// Tactics training, Hint and Show Threat through the real main frame: the
// puzzles come from a "Tactics.pgn" copied into the data directory, the
// moves are real mouse clicks on the board, and the arrows and marks are
// read back from the board's pixels.
#include <set>

#include "chess/fen_text.h"
#include "chess/move_text.h"
#include "views/frame_fixture.h"

namespace velmora::views::testing {
namespace {

chess::Square Sq(const char* name) {
    return chess::MakeSquare(name[0] - 'a', name[1] - '1');
}

// One puzzle game as the shipped file has it: CR LF lines, a number tag.
std::string PuzzleGame(int number, const std::string& fen, const std::string& moves) {
    return "[Event \"Test puzzles\"]\r\n[Puzzle \"" + std::to_string(number) +
           "\"]\r\n[SetUp \"1\"]\r\n[FEN \"" + fen + "\"]\r\n\r\n" + moves + " *\r\n\r\n";
}

const char* const kRookCheck = "4k3/8/8/8/8/8/8/R5K1 w - - 0 1";

class Training : public FrameFixture {
  protected:
    Training() {
        config.animationSpeed = 0;
        std::filesystem::create_directories(assets);
        std::filesystem::create_directories(data);
        context->assetsDirectory = assets;
        context->dataDirectory = data;
    }

    void Ship(const std::string& games) { test_support::WriteBytes(assets / "Tactics.pgn", games); }
    int PuzzleNumber() const {
        const std::string* tag = game.header.otherTags.Find("Puzzle");
        return tag ? std::stoi(*tag) : 0;
    }
    QColor PixelBetween(chess::Square from, chess::Square to) {
        const QImage image = Board()->grab().toImage();
        return image.pixelColor(
            (Board()->SquareRect(from).center() + Board()->SquareRect(to).center()) / 2);
    }
    QColor PixelAt(chess::Square square) {
        return Board()->grab().toImage().pixelColor(Board()->SquareRect(square).center());
    }

    const std::filesystem::path assets = dir / "assets";
    const std::filesystem::path data = dir / "data";
};

TEST_F(Training, NinePuzzlesComeOnceEachThenANewOrderFromTheCopyInTheDataDirectory) {
    std::string games;
    for (int n = 1; n <= 9; ++n) games += PuzzleGame(n, kRookCheck, "1. Ra8+ Kd7 2. Ra7+");
    Ship(games);
    config.layoutMode = 1;
    std::set<int> seen;
    for (int i = 0; i < 9; ++i) {
        Trigger(ID_FILE_TACTICS_TRAINING);
        seen.insert(PuzzleNumber());
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(game.TacticsMode, 1);
    EXPECT_EQ(game.playMode, game::HumanHuman);
    EXPECT_EQ(config.layoutMode, 0);
    EXPECT_EQ(test_support::ReadBytes(data / "Tactics.pgn"), games);
    // The queue is used up: the tenth puzzle starts a new one beside the copy.
    EXPECT_EQ(std::filesystem::file_size(data / "Tactics.pgr"), 0u);
    Trigger(ID_FILE_TACTICS_TRAINING);
    EXPECT_GE(PuzzleNumber(), 1);
    EXPECT_EQ(std::filesystem::file_size(data / "Tactics.pgr"), 8u * 4u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Training, TheSideToMoveIsShownAtTheBottom) {
    Ship(PuzzleGame(1, "4k3/8/8/8/8/8/7K/r7 b - - 0 1", "1... Ra2+") +
         PuzzleGame(2, kRookCheck, "1. Ra8+"));
    for (int i = 0; i < 4; ++i) {
        Trigger(ID_FILE_TACTICS_TRAINING);
        const bool black = PuzzleNumber() == 1;
        EXPECT_EQ(game.position.whiteToMove, black ? 0 : 1);
        EXPECT_EQ(config.flipBoard, black ? 1 : 0);
        // The trainee's first rank is the bottom row of the board.
        const int a1 = Board()->SquareRect(Sq("a1")).top();
        const int a8 = Board()->SquareRect(Sq("a8")).top();
        EXPECT_EQ(a1 > a8, !black) << PuzzleNumber();
    }
}

TEST_F(Training, AWrongMoveIsRefusedYesShowsTheSolutionAndTheRightMoveGetsItsReply) {
    Ship(PuzzleGame(1, kRookCheck, "1. Ra8+ Kd7 2. Ra7+"));
    Trigger(ID_FILE_TACTICS_TRAINING);
    ASSERT_EQ(game.TacticsMode, 1);
    // The prompt instead of the moves, which would give the solution away.
    const QString prompt =
        QString::fromStdU16String(catalog.Text(app::MessageKey::TacticsWhiteToMove));
    EXPECT_EQ(frame->MainView()->Notation()->CompactText(), prompt);

    dialogs.answers = {true};
    UserMove(Sq("a1"), Sq("a7"));
    EXPECT_TRUE(game.Current()->IsRoot());
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], catalog.Text(app::MessageKey::NotTheRightMove));
    // Yes: the stored solution as a green arrow, without asking the engine.
    EXPECT_EQ(PixelBetween(Sq("a1"), Sq("a8")), CMainFrame::kHintArrow);
    EXPECT_TRUE(game.Current()->IsRoot());
    EXPECT_EQ(engine.Count("Request2"), 0);

    UserMove(Sq("a1"), Sq("a8"));
    EXPECT_EQ(CurrentSan(), "Kd7");  // the puzzle's reply, played for the defender
    EXPECT_EQ(frame->MainView()->Notation()->CompactText(), prompt);
    EXPECT_EQ(dialogs.questions.size(), 1u);
    dialogs.answers = {false};
    UserMove(Sq("a8"), Sq("a7"));
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[1], catalog.Text(app::MessageKey::TacticsContinue));
    EXPECT_EQ(CurrentSan(), "Ra7+");
    EXPECT_EQ(game.TacticsMode, 0);
}

TEST_F(Training, AVariationCountsAsRightAndEndsThePuzzleWithoutAReply) {
    Ship(PuzzleGame(1, kRookCheck, "1. Ra8+ (1. Re1+) Kd7 2. Ra7+"));
    Trigger(ID_FILE_TACTICS_TRAINING);
    dialogs.answers = {true};
    std::string askedAfter;
    dialogs.whileAsking = [&] { askedAfter = CurrentSan(); };
    UserMove(Sq("a1"), Sq("e1"));
    EXPECT_EQ(askedAfter, "Re1+");
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], catalog.Text(app::MessageKey::TacticsContinue));
    // Yes: the next puzzle, which is this one again (the file holds one).
    EXPECT_EQ(game.TacticsMode, 1);
    EXPECT_TRUE(game.Current()->IsRoot());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Training, WithoutPuzzlesNothingChanges) {
    game::testing::Play(game, "e4 e5");
    // Nothing shipped and nothing in the data directory.
    Trigger(ID_FILE_TACTICS_TRAINING);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], catalog.Text(app::MessageKey::CannotOpenFiles));
    EXPECT_EQ(MainLine(), "e4 e5");
    EXPECT_EQ(game.TacticsMode, 0);
    // An empty collection: no puzzle, no message.
    test_support::WriteBytes(data / "Tactics.pgn", "");
    Trigger(ID_FILE_TACTICS_TRAINING);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(MainLine(), "e4 e5");
    EXPECT_EQ(game.TacticsMode, 0);
}

TEST_F(Training, TheUsersOwnCollectionIsNeverReplaced) {
    Ship(PuzzleGame(1, kRookCheck, "1. Ra8+"));
    const std::string own = PuzzleGame(7, "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "1. Rh8+");
    test_support::WriteBytes(data / "Tactics.pgn", own);
    Trigger(ID_FILE_TACTICS_TRAINING);
    EXPECT_EQ(PuzzleNumber(), 7);
    EXPECT_EQ(test_support::ReadBytes(data / "Tactics.pgn"), own);
}

using Suggestions = Training;

TEST_F(Suggestions, HintByTheEnginesState) {
    const chess::GuiMove e4 = Move("e4"), d4 = Move("d4"), c4 = Move("c4");
    config.analysisLines = 3;

    // Idle: a short analysis of its own, then everything as it was.
    engine.snapshot.bestMove = e4;
    Trigger(ID_HELP_HINT);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Request2", "Stop"}));
    EXPECT_NE(
        std::find(platform.waits.begin(), platform.waits.end(), CMainFrame::kSuggestionSearchMs),
        platform.waits.end());
    EXPECT_EQ(PixelBetween(Sq("e2"), Sq("e4")), CMainFrame::kHintArrow);
    EXPECT_EQ(game.playMode, game::CompHuman);
    EXPECT_EQ(config.analysisLines, 3);
    EXPECT_TRUE(game.Current()->IsRoot());

    // Thinking or analysing: its best line so far; it goes on searching.
    for (int state : {kEngineThinking, kEngineAnalysing}) {
        engine.calls.clear();
        engine.state = state;
        engine.snapshot.bestMove = d4;
        Trigger(ID_HELP_HINT);
        EXPECT_TRUE(engine.calls.empty()) << state;
        EXPECT_EQ(engine.state, state);
        EXPECT_EQ(PixelBetween(Sq("d2"), Sq("d4")), CMainFrame::kHintArrow) << state;
    }

    // Pondering: the move it expects from the user, not its own best.
    engine.calls.clear();
    engine.state = kEnginePondering;
    engine.snapshot.expectedMove = c4;
    Trigger(ID_HELP_HINT);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(engine.state, kEnginePondering);
    EXPECT_EQ(PixelBetween(Sq("c2"), Sq("c4")), CMainFrame::kHintArrow);

    // No result: a beep.
    engine.state = kEngineIdle;
    engine.snapshot = {};
    const int beeps = platform.beeps;
    Trigger(ID_HELP_HINT);
    EXPECT_EQ(platform.beeps, beeps + 1);
}

TEST_F(Suggestions, AClickDuringTheHintsSearchPlaysNothing) {
    engine.snapshot.bestMove = Move("e4");
    bool clicked = false;
    platform.whileWaiting = [&](int ms) {
        if (ms != CMainFrame::kSuggestionSearchMs || clicked) return;
        clicked = true;
        ClickSquare(Sq("d2"));
        ClickSquare(Sq("d4"));
    };
    const int beeps = platform.beeps;
    Trigger(ID_HELP_HINT);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(game.Current()->IsRoot());
    EXPECT_GT(platform.beeps, beeps);
    EXPECT_EQ(PixelBetween(Sq("e2"), Sq("e4")), CMainFrame::kHintArrow);
}

TEST_F(Suggestions, ShowThreatAnalysesTheExchangedSidesAndMarksTheAttackedPieces) {
    game::testing::Play(game, "e4 e5 Nf3 Nc6 Bb5");
    frame->MainView()->RefreshViews(true);
    // White's threat in the position with White to move again.
    chess::GuiPosition exchanged = game.position;
    exchanged.whiteToMove = 1;
    chess::GuiMove take;
    ASSERT_TRUE(chess::ReadMoveText(exchanged, "Bxc6", take));
    engine.snapshot.bestMove = take;
    engine.state = kEngineAnalysing;
    game.playMode = game::Analyse;

    Trigger(ID_HELP_SHOW_THREAT);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"Stop", "Request2t", "Stop", "Request2"}));
    EXPECT_EQ(PixelBetween(Sq("b5"), Sq("c6")), CMainFrame::kThreatArrow);
    // e5 is attacked by the knight and defended by the knight on c6.
    EXPECT_EQ(PixelAt(Sq("e5")), QColor(CBoardView::kYellow));
    EXPECT_EQ(game.playMode, game::Analyse);
    EXPECT_EQ(MainLine(), "e4 e5 Nf3 Nc6 Bb5");
}

TEST_F(Suggestions, ShowThreatInCheckBeepsAndAsksTheEngineNothing) {
    // Black is in check: with White to move again Black's king could be taken.
    game::testing::Play(game, "e4 f5 Qh5+");
    frame->MainView()->RefreshViews(true);
    engine.state = kEngineAnalysing;
    game.playMode = game::Analyse;
    const int beeps = platform.beeps;
    Trigger(ID_HELP_SHOW_THREAT);
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(engine.state, kEngineAnalysing);
    EXPECT_EQ(game.playMode, game::Analyse);
    EXPECT_TRUE(platform.waits.empty());
}

}  // namespace
}  // namespace velmora::views::testing
