// The start-up and close sequences of CChessApp against a recording shell:
// the order of the steps, the first start's language, the game and clock
// restored where the program closed, and what each failure does.
#include "app/chess_app.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/data_files.h"
#include "app/last_game.h"
#include "game/game_test_support.h"
#include "game/pgn_writer.h"
#include "support/temp_dir.h"

namespace velmora::app {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// Stands in for the user interface and the engine. Calls that do something are logged by name in
// order, while ClockUsedMs and TickCount only answer and leave no entry. The public members are
// the switches with which a test chooses a failure or an answer.
class RecordingShell : public AppShell {
  public:
    // The comma operator logs the call first and then returns the configured result, so a failing
    // step is recorded too.
    bool InitNetwork() override { return Record("InitNetwork"), networkWorks; }
    void RegisterFileTypes() override { Record("RegisterFileTypes"); }
    int ChooseLanguage(const LanguageChoice& choice) override {
        Record("ChooseLanguage");
        offered = choice;
        // Picks the language by name, since its place in the list is up to the program. Without a
        // match the answer is -1, which stands for cancelling.
        for (std::size_t i = 0; i < choice.languages.size(); ++i)
            if (choice.languages[i].name == language) return static_cast<int>(i);
        return -1;
    }
    void ShowMessage(std::u16string_view text) override {
        Record("ShowMessage");
        messages.emplace_back(text);
    }
    bool CreateMainFrame() override { return Record("CreateMainFrame"), true; }
    void PostLoadGame() override { Record("PostLoadGame"); }
    void ShowMainWindow() override { Record("ShowMainWindow"); }
    void RaiseGuiPriority() override { Record("RaiseGuiPriority"); }
    int StartEngine() override { return Record("StartEngine"), engineHashKB; }
    void SendEngineParameters() override { Record("SendEngineParameters"); }
    void StopEngine() override { Record("StopEngine"); }
    void ShutdownEngine() override { Record("ShutdownEngine"); }
    void SetClockUsedMs(std::int32_t whiteMs, std::int32_t blackMs) override {
        Record("SetClockUsedMs");
        restoredWhiteMs = whiteMs;
        restoredBlackMs = blackMs;
    }
    std::int32_t ClockUsedMs(chess::Colour side) override {
        return side == chess::White ? usedWhiteMs : usedBlackMs;
    }
    // A fixed value keeps anything derived from the tick count the same in each run.
    std::uint32_t TickCount() override { return 12345; }

    // The calls in order, messages left out (the catalogue may report keys).
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        for (const std::string& call : calls)
            if (call != "ShowMessage") steps.push_back(call);
        return steps;
    }

    bool networkWorks = true;
    // A negative value makes the engine start fail.
    int engineHashKB = 8192;
    std::u16string language = u"English";
    std::int32_t usedWhiteMs = 0, usedBlackMs = 0;
    // -1 means that no clock was restored, which 0 could not tell apart from a clock restored at
    // zero.
    std::int32_t restoredWhiteMs = -1, restoredBlackMs = -1;
    LanguageChoice offered;
    std::vector<std::string> calls;
    std::vector<std::u16string> messages;

  private:
    void Record(const char* call) { calls.emplace_back(call); }
};

// A data directory and an assets directory with two languages and a book.
class ChessAppTest : public ::testing::Test {
  protected:
    // Fills only the assets. The data directory gets no installed language, so a start counts as
    // the first one unless the test calls InstallEnglish.
    ChessAppTest() {
        std::filesystem::create_directories(assets.path());
        for (const char* language : {"English.msg", "Deutsch.msg"})
            std::filesystem::copy_file(std::filesystem::path(VELMORA_ASSETS) / language,
                                       assets / language);
        WriteBytes(assets / "book.pbk", "a shipped book");
    }

    AppPaths Paths() const { return {data.path(), assets.path()}; }
    // A later start: the language is installed already.
    void InstallEnglish() { ASSERT_TRUE(InstallLanguage(assets / "English.msg", data.path())); }

    // Kept apart from the assets, so a test can tell an installed copy from the shipped original.
    TempDir data{"velmora-app-data"};
    TempDir assets{"velmora-app-assets"};
    RecordingShell shell;
};

TEST_F(ChessAppTest, FirstStartAsksOnceInstallsTheChosenCopyAndKeepsTheAssets) {
    shell.language = u"Deutsch";
    {
        // The inner scope destroys this program object before the second start uses the same data
        // directory.
        CChessApp app(Paths(), shell);
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_TRUE(app.LanguageInstalled());
        EXPECT_EQ(app.Catalog().Text(MessageKey::MainMenu), u"MENU_GERMAN");
    }
    ASSERT_EQ(shell.offered.languages.size(), 2u);
    // English is offered as the preselection, though this test picks the other language.
    EXPECT_EQ(shell.offered.languages[shell.offered.preselected].name, u"English");
    EXPECT_EQ(ReadBytes(data / "messages.msg"), ReadBytes(assets / "Deutsch.msg"));
    // The read-only assets keep every language file.
    EXPECT_TRUE(std::filesystem::exists(assets / "Deutsch.msg"));
    EXPECT_TRUE(std::filesystem::exists(assets / "English.msg"));

    // The clock is set even when there is no game to restore, and the window appears only after
    // the engine runs. PostLoadGame is absent because no database was named on the command line.
    const std::vector<std::string> firstStart = {
        "InitNetwork",     "RegisterFileTypes", "ChooseLanguage",
        "CreateMainFrame", "StartEngine",       "SendEngineParameters",
        "SetClockUsedMs",  "ShowMainWindow",    "RaiseGuiPriority"};
    EXPECT_EQ(shell.Steps(), firstStart);

    // The shell is reused, so the log of the first start has to go before the second is judged.
    // The language installed by then must keep the question from coming up again.
    shell.calls.clear();
    CChessApp again(Paths(), shell);
    ASSERT_TRUE(again.InitInstance({}));
    EXPECT_FALSE(again.LanguageInstalled());
    EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "ChooseLanguage"), 0);
}

TEST_F(ChessAppTest, CancellingTheLanguageEndsWithoutAWindowAndChangesNothing) {
    // With no name to match, the shell answers -1.
    shell.language.clear();
    CChessApp app(Paths(), shell);
    EXPECT_FALSE(app.InitInstance({}));
    // The start ends right at the cancelled choice: no frame is created and no engine is started.
    EXPECT_EQ(shell.Steps(),
              (std::vector<std::string>{"InitNetwork", "RegisterFileTypes", "ChooseLanguage"}));
    EXPECT_FALSE(std::filesystem::exists(data / "messages.msg"));
}

TEST_F(ChessAppTest, NetworkOrEngineFailureShowsItsMessageAndEnds) {
    InstallEnglish();
    {
        shell.networkWorks = false;
        CChessApp app(Paths(), shell);
        EXPECT_FALSE(app.InitInstance({}));
        EXPECT_EQ(shell.Steps(), std::vector<std::string>{"InitNetwork"});
        // Compares the complete list, so the failure must show this one message and no other.
        EXPECT_EQ(shell.messages, std::vector<std::u16string>{CChessApp::kNetworkFailedText});
    }
    // Resets the switches and both logs in one go; otherwise the network would fail again and the
    // engine would not be reached.
    shell = RecordingShell();
    shell.engineHashKB = -1;
    CChessApp app(Paths(), shell);
    EXPECT_FALSE(app.InitInstance({}));
    // Must stop the test here, as back() on an empty vector is undefined. Only the last message is
    // compared, since the catalogue may have reported something earlier.
    ASSERT_FALSE(shell.messages.empty());
    EXPECT_EQ(shell.messages.back(), CChessApp::kEngineFailedText);
    // Nothing follows the failed engine start: no parameters are sent and no window is shown.
    EXPECT_EQ(shell.Steps().back(), "StartEngine");
}

TEST_F(ChessAppTest, LaterStartRestoresTheGameAtTheClosingPositionAndTheClock) {
    InstallEnglish();
    std::uint32_t keyAfterE5 = 0;
    {
        CChessApp app(Paths(), shell);
        ASSERT_TRUE(app.InitInstance({}));
        game::ChessGame& game = app.Game();
        game::testing::Play(game, "1.e4 e5 2.Nf3 Nc6", false);
        // Two steps back from 2...Nc6 lead to the position after 1...e5. The game is closed there,
        // with two moves still ahead of the current one.
        game.StepBack(false);
        game.StepBack(false);
        keyAfterE5 = game.position.PositionKey();
        app.Config().layoutMode = 1;
        app.Config().flipBoard = 1;
        // The sides get different times, so an exchange of white and black on the way through the
        // saved settings would be noticed.
        shell.usedWhiteMs = 61000;
        shell.usedBlackMs = 42000;
        // Drops the start-up calls, so that front() below is the first step of closing. The engine
        // is stopped at the start of the sequence and shut down at its end.
        shell.calls.clear();
        app.CloseSequence();
        EXPECT_EQ(shell.calls.front(), "StopEngine");
        EXPECT_EQ(shell.calls.back(), "ShutdownEngine");
        // The current database is the last game now, as on the handheld.
        EXPECT_EQ(app.CurrentDatabase().fileName, (data / "lastgame.pgn").string());
    }
    CChessApp app(Paths(), shell);
    ASSERT_TRUE(app.InitInstance({}));
    game::ChessGame& game = app.Game();
    // The whole main line comes back, including the two moves after the position where the program
    // was closed.
    EXPECT_EQ(game::testing::MainLine(game), "e4 e5 Nf3 Nc6");
    // The current move is found again through the saved position key, so both the key and the move
    // must agree.
    EXPECT_EQ(game.position.PositionKey(), keyAfterE5);
    EXPECT_EQ(game.Current()->sanEnglish, "e5");
    EXPECT_EQ(app.Config().layoutMode, 1);
    EXPECT_EQ(app.Config().flipBoard, 1);
    EXPECT_EQ(shell.restoredWhiteMs, 61000);
    EXPECT_EQ(shell.restoredBlackMs, 42000);
    EXPECT_EQ(game.playMode, game::CompHuman);
}

TEST_F(ChessAppTest, AnEmptyGameRoundTripsAndAVariationPositionStopsAtTheStart) {
    InstallEnglish();
    {
        // First round: a game without moves is saved and must come back as a bare root.
        CChessApp app(Paths(), shell);
        ASSERT_TRUE(app.InitInstance({}));
        app.CloseSequence();
    }
    {
        CChessApp app(Paths(), shell);
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_TRUE(app.Game().Current()->IsRoot());
        EXPECT_EQ(app.Game().tree.Root().firstChild, nullptr);
        // Closed inside a variation: no main-line position has that key.
        game::testing::Play(app.Game(), "1.e4 e5", false);
        // Back to the position after 1.e4, so that 1...c5 becomes a second reply next to 1...e5.
        app.Game().StepBack(false);
        game::testing::Play(app.Game(), "1...c5", true);
        app.CloseSequence();
    }
    CChessApp app(Paths(), shell);
    ASSERT_TRUE(app.InitInstance({}));
    // The search for the saved key covers the main line only, so the game opens at its start.
    EXPECT_TRUE(app.Game().Current()->IsRoot());
    // The variation itself was saved and restored; only the place in it is lost.
    EXPECT_EQ(game::testing::Children(*app.Game().tree.Root().firstChild),
              (std::vector<std::string>{"e5", "c5"}));
}

TEST_F(ChessAppTest, MissingOrDamagedLastGameGivesANewGameWithoutAMessage) {
    InstallEnglish();
    // The empty entry means that no file is written, so it has to come first, before a later round
    // creates one. The second game breaks off at 2.Ke3, which is illegal because the king cannot
    // move two squares from e1.
    for (const char* content :
         {"", "[White \"x\"]\n\n1. e4 e5 2. Ke3 Qh4 *\n", "\x01\x02garbage"}) {
        SCOPED_TRACE(content);
        if (*content) WriteBytes(data / "lastgame.pgn", content);
        // A new shell for each round, so its messages belong to this content only.
        RecordingShell quiet;
        CChessApp app(Paths(), quiet);
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_TRUE(app.Game().Current()->IsRoot());
        // The legal moves 1.e4 e5 before the illegal one must not remain either: a damaged game is
        // dropped as a whole.
        EXPECT_EQ(app.Game().tree.Root().firstChild, nullptr);
        EXPECT_TRUE(quiet.messages.empty());
    }
}

TEST_F(ChessAppTest, CommandLineIndexOpensItsDatabaseAndPostsLoadGame) {
    InstallEnglish();
    WriteBytes(data / "games.pgn", "[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 1-0\n");
    {
        CChessApp app(Paths(), shell);
        CommandLine line;
        // Quoted, as a desktop may hand it over.
        line.database = '"';
        // Names the index, although only games.pgn was written. The program has to strip the
        // quotes and go from the index name to its database.
        line.database += (data / "games.pgi").string();
        line.database += '"';
        ASSERT_TRUE(app.InitInstance(line));
        EXPECT_EQ(app.CurrentDatabase().fileName, (data / "games.pgn").string());
        EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "PostLoadGame"), 1);
    }
    shell.calls.clear();
    CChessApp app(Paths(), shell);
    CommandLine line;
    line.database = (data / "missing.pgn").string();
    // A database that does not exist does not stop the start; only the request to load a game is
    // left out.
    ASSERT_TRUE(app.InitInstance(line));
    EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "PostLoadGame"), 0);
}

TEST_F(ChessAppTest, TheBookIsCopiedWhenMissingOrOlderOnly) {
    InstallEnglish();
    {
        CChessApp app(Paths(), shell);
        ASSERT_TRUE(app.InitInstance({}));
    }
    EXPECT_EQ(ReadBytes(data / "book.pbk"), "a shipped book");
    // A book the user has that is at least as new as the shipped one stays.
    WriteBytes(data / "book.pbk", "the user's own book");
    // Equal times are the boundary case: the shipped book replaces the user's only when it is
    // strictly newer.
    std::filesystem::last_write_time(data / "book.pbk",
                                     std::filesystem::last_write_time(assets / "book.pbk"));
    // The result is true here as well, although there was nothing to copy.
    EXPECT_TRUE(RefreshEngineBook(assets.path(), data.path()));
    EXPECT_EQ(ReadBytes(data / "book.pbk"), "the user's own book");
    // A newer shipped book replaces it.
    std::filesystem::last_write_time(
        assets / "book.pbk",
        std::filesystem::last_write_time(data / "book.pbk") + std::chrono::hours(1));
    EXPECT_TRUE(RefreshEngineBook(assets.path(), data.path()));
    EXPECT_EQ(ReadBytes(data / "book.pbk"), "a shipped book");
}

// Killing the program while it writes "lastgame.pgn" leaves the old or the
// new game, never an empty or partial file.
TEST(LastGameTest, KilledWhileClosingLeavesTheOldOrTheNewGame) {
    TempDir dir("velmora-lastgame-kill");
    const std::filesystem::path file = dir / "lastgame.pgn";
    game::ChessGame oldGame, newGame;
    game::testing::Play(oldGame, "1.d4 d5 2.c4", false);
    game::testing::Play(newGame, "1.e4 c5 2.Nf3 d6 3.d4 cxd4 4.Nxd4 Nf6 5.Nc3 a6", false);
    // The two complete texts that may be found after a kill. Anything else, such as a cut text or
    // an empty file, fails the comparison below.
    const std::string oldBytes = game::FormatGame(oldGame);
    const std::string newBytes = game::FormatGame(newGame);

    // The fixed seed repeats the same delays of 0 to 2999 microseconds in each run, though the
    // moment the kill hits the child still depends on scheduling.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // Starts each round from the old game, so a child killed before its first completed save
        // leaves exactly these bytes.
        WriteBytes(file, oldBytes);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves without end and so cannot fall through into the rest of the test.
            // Only the SIGKILL, which a process cannot catch, ends it.
            for (;;) SaveLastGame(file, newGame);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure that it is gone and can no longer write when the file
        // is read, and leaves no zombie process behind.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string left = ReadBytes(file);
        ASSERT_TRUE(left == oldBytes || left == newBytes)
            << "round " << round << ": " << left.size() << " bytes";
    }
}

TEST(LastGameTest, SavingDropsTheStaleIndexAndReadsBack) {
    TempDir dir("velmora-lastgame");
    const std::filesystem::path file = dir / "lastgame.pgn";
    // An index left from an earlier game would not fit the new text, so saving has to remove it.
    WriteBytes(dir / "lastgame.pgi", "stale index");
    game::ChessGame game;
    game::testing::Play(game, "1.e4 e5 2.Nf3", false);
    ASSERT_TRUE(SaveLastGame(file, game));
    EXPECT_FALSE(std::filesystem::exists(dir / "lastgame.pgi"));
    game::ChessGame restored;
    // The key is that of the last position, so the restored game must stand at its final move,
    // 2.Nf3.
    ASSERT_TRUE(RestoreLastGame(file, restored, game.position.PositionKey()));
    EXPECT_EQ(game::testing::MainLine(restored), "e4 e5 Nf3");
    EXPECT_EQ(restored.Current()->sanEnglish, "Nf3");
}

}  // namespace
}  // namespace velmora::app
