// The whole program on a scratch data directory, put together as main()
// puts it together: the first start's language choice, moves through the
// move path with the mouse on the board, File > Exit, and a new start that
// finds the game, the position and the settings where they were left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/app_config.h"
#include "app/desktop_registration.h"
#include "chess/move_list.h"
#include "dialogs/language_dlg.h"
#include "game/game_test_support.h"
#include "platform/velmora_program.h"
#include "support/command.h"
#include "support/temp_dir.h"
#include "views/command_ids.h"

namespace velmora::platform {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;

chess::Square Sq(const char* name) {
    return chess::MakeSquare(name[0] - 'a', name[1] - '1');
}

class WholeProgramTest : public ::testing::Test {
  protected:
    WholeProgramTest() {
        // The desktop's files and the window geometry go to scratch places.
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        QApplication::setOrganizationName(QStringLiteral("Orvanta"));
        QApplication::setApplicationName(QStringLiteral("Velmora"));
    }

    std::unique_ptr<VelmoraProgram> Start(const app::CommandLine& line = {}) {
        auto program = std::make_unique<VelmoraProgram>(
            app::AppPaths{data.path(), VELMORA_ASSETS},
            std::filesystem::path(VELMORA_BINARY_DIR) / "gui" / "platform" / "Velmora");
        started = program->Start(line);
        if (started) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(program->Frame()));
        }
        return program;
    }
    static void Settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    static void Click(VelmoraProgram& program, chess::Square square) {
        auto* board = program.Frame()->MainView()->Board();
        QTest::mouseClick(board, Qt::LeftButton, {}, board->SquareRect(square).center());
    }
    static void Move(VelmoraProgram& program, const char* from, const char* to) {
        Click(program, Sq(from));
        Click(program, Sq(to));
        Settle();
    }
    static void Exit(VelmoraProgram& program) {
        program.Frame()->Action(views::ID_FILE_EXIT)->trigger();
        for (int i = 0; i < 100 && program.Frame()->isVisible(); ++i) QTest::qWait(5);
        EXPECT_FALSE(program.Frame()->isVisible());
    }
    void InstallEnglish() {
        std::filesystem::copy_file(std::filesystem::path(VELMORA_ASSETS) / "English.msg",
                                   data / "messages.msg");
    }

    TempDir home{"velmora-home"};
    TempDir data{"velmora-data"};
    bool started = false;
};

TEST_F(WholeProgramTest, FirstStartAsksForTheLanguageAndShowsItsMenus) {
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<dialogs::CLanguageDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = true;
        dialog->List()->setCurrentText(QStringLiteral("Deutsch"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    auto program = Start();
    ASSERT_TRUE(started);
    EXPECT_TRUE(asked);
    EXPECT_EQ(ReadBytes(data / "messages.msg"),
              ReadBytes(std::filesystem::path(VELMORA_ASSETS) / "Deutsch.msg"));
    const QList<QAction*> menus = program->Frame()->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Bearb."));
    EXPECT_EQ(program->Frame()->Action(views::ID_FILE_NEW_GAME)->text().toStdU16String(),
              program->App().Catalog().Text(app::MessageKey::FileNewGame));
    // The desktop now opens ".pgn" files with the program.
    EXPECT_TRUE(std::filesystem::exists(app::DesktopEntryPath(home / "data")));
    Exit(*program);
}

TEST_F(WholeProgramTest, CancellingTheLanguageEndsWithoutAWindow) {
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    auto program = Start();
    EXPECT_FALSE(started);
    EXPECT_EQ(program->Frame(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(data / "messages.msg"));
}

TEST_F(WholeProgramTest, MovesWithTheMouseSurviveExitAndANewStart) {
    InstallEnglish();
    {
        auto program = Start();
        ASSERT_TRUE(started);
        game::ChessGame& game = program->App().Game();
        game.playMode = game::HumanHuman;
        Move(*program, "e2", "e4");
        Move(*program, "e7", "e5");
        Move(*program, "g1", "f3");
        Move(*program, "b8", "c6");
        ASSERT_EQ(game::testing::MainLine(game), "e4 e5 Nf3 Nc6");
        // Back one move: the next start comes back to this position.
        QTest::keyClick(program->Frame()->MainView(), Qt::Key_Left);
        Settle();
        program->Frame()->Action(views::ID_TOOL_LAYOUT)->trigger();
        program->Frame()->resize(777, 555);
        Settle();
        Exit(*program);
    }
    EXPECT_NE(ReadBytes(data / "lastgame.pgn").find("Nc6"), std::string::npos);
    auto program = Start();
    ASSERT_TRUE(started);
    const game::ChessGame& game = program->App().Game();
    EXPECT_EQ(game::testing::MainLine(game), "e4 e5 Nf3 Nc6");
    EXPECT_EQ(game.Current()->sanEnglish, "Nf3");
    EXPECT_EQ(program->App().Config().layoutMode, 1);
    EXPECT_TRUE(program->Frame()->MainView()->EngineInfo()->isVisible());
    // The window comes back at its size (kept in the user's Qt settings).
    EXPECT_EQ(program->Frame()->size(), QSize(777, 555));
    Exit(*program);
}

// The game against the engine at the default level: the user's moves with
// the mouse, the engine's answers through its worker and the move path.
TEST_F(WholeProgramTest, TheEngineAnswersAndTheGameComesBackAfterANewStart) {
    InstallEnglish();
    std::string line;
    {
        auto program = Start();
        ASSERT_TRUE(started);
        game::ChessGame& game = program->App().Game();
        ASSERT_EQ(game.playMode, game::CompHuman);
        const auto waitForPlies = [&](int plies) {
            for (int i = 0; i < 3000 && static_cast<int>(game.position.MovesMade()) < plies; ++i)
                QTest::qWait(10);
            return static_cast<int>(game.position.MovesMade()) == plies;
        };
        Move(*program, "e2", "e4");
        ASSERT_TRUE(waitForPlies(2)) << game::testing::MainLine(game);
        // Any legal move of White's next, played with the mouse too.
        const std::vector<chess::GuiMove> legal = chess::LegalMoves(game.position);
        ASSERT_FALSE(legal.empty());
        Click(*program, legal.back().from);
        Click(*program, legal.back().to);
        ASSERT_TRUE(waitForPlies(4)) << game::testing::MainLine(game);
        line = game::testing::MainLine(game);
        Exit(*program);
    }
    auto program = Start();
    ASSERT_TRUE(started);
    const game::ChessGame& game = program->App().Game();
    EXPECT_EQ(game::testing::MainLine(game), line);
    EXPECT_EQ(game.position.MovesMade(), 4u);
    EXPECT_GT(program->App().Config().clockSide1Ms, 0);
    EXPECT_GT(program->Engine().HashKB(), 0);
    Exit(*program);
}

// An installed copy finds its assets relative to itself, and the desktop's
// request to end it (SIGTERM) saves like File > Exit.
TEST_F(WholeProgramTest, AnInstalledCopyRunsAndSavesWhenTheDesktopEndsIt) {
    TempDir prefix("velmora-prefix");
    const std::string install = "cmake --install " + test_support::ShellQuote(VELMORA_BINARY_DIR) +
                                " --prefix " + test_support::ShellQuote(prefix.path()) +
                                " > /dev/null";
    ASSERT_EQ(test_support::RunCommand(install).status, 0);
    const std::filesystem::path program = prefix / "bin" / "Velmora";
    for (const char* file :
         {"share/velmora/English.msg", "share/velmora/book.pbk",
          "share/applications/velmora.desktop", "share/mime/packages/velmora.xml",
          "lib/libengine.so", "bin/velmora-uci", "bin/velmora-pgn"})
        EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
    EXPECT_EQ(test_support::RunCommand(test_support::ShellQuote(program) + " --version").out,
              "Velmora 2 (version " + std::string(VELMORA_VERSION_TEXT) + ")\n");

    InstallEnglish();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(program.c_str(), program.c_str(), "--data-dir", data.path().c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The book is copied into the data directory once the window exists.
    for (int i = 0; i < 3000 && !std::filesystem::exists(data / "book.pbk"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists(data / "Velmora.cfg"));
    EXPECT_TRUE(std::filesystem::exists(data / "lastgame.pgn"));
}

// The MIME types an install puts in place are the ones the program registers
// for the user at every start.
TEST(DesktopFilesTest, TheInstalledMimeTypesAreTheRegisteredOnes) {
    const std::filesystem::path installed = std::filesystem::path(VELMORA_ASSETS) / ".." / "gui" /
                                            "platform" / "desktop" / "velmora.xml";
    EXPECT_EQ(ReadBytes(installed), app::MimePackageText());
}

}  // namespace
}  // namespace velmora::platform
