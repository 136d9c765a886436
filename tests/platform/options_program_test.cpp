// The options in the whole program: a board, the engine's options and hash,
// a level and the online address chosen on the real dialog's pages take
// effect on OK (the main board, the engine controller, the game's level)
// and are there again after File > Exit and a new start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/choice_combo.h"
#include "dialogs/options_dlg.h"
#include "dialogs/prop_page_options_board.h"
#include "dialogs/prop_page_options_engine.h"
#include "dialogs/prop_page_options_level.h"
#include "dialogs/prop_page_options_online.h"
#include "dialogs/prop_sheet_options.h"
#include "platform/online_host_setting.h"
#include "platform/velmora_program.h"
#include "support/temp_dir.h"
#include "views/board_wnd.h"
#include "views/command_ids.h"

namespace velmora::platform {
namespace {

// Gives each test its own home and data directories, so settings are neither read from nor written
// to those of the user running it.
class OptionsProgramTest : public ::testing::Test {
  protected:
    // The directory members are ready before this body runs, although they are declared further
    // down. The environment and the application names must be set before a program starts, because
    // Qt derives the place of its settings from them.
    OptionsProgramTest() {
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        QApplication::setOrganizationName(QStringLiteral("Orvanta"));
        QApplication::setApplicationName(QStringLiteral("Velmora"));
        std::filesystem::copy_file(std::filesystem::path(VELMORA_ASSETS) / "English.msg",
                                   data / "messages.msg");
    }

    // Every start uses the same data directory, so a second program finds what the first one left.
    // The checks are EXPECTs because gtest's ASSERTs can't be used in a function that returns a
    // value.
    std::unique_ptr<VelmoraProgram> Start() {
        auto program = std::make_unique<VelmoraProgram>(
            app::AppPaths{data.path(), VELMORA_ASSETS},
            std::filesystem::path(VELMORA_BINARY_DIR) / "gui" / "platform" / "Velmora");
        EXPECT_TRUE(program->Start({}));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(program->Frame()));
        return program;
    }
    // Leaves through the menu action and then runs the event loop for up to half a second, until
    // the window is gone.
    static void Exit(VelmoraProgram& program) {
        program.Frame()->Action(views::ID_FILE_EXIT)->trigger();
        for (int i = 0; i < 100 && program.Frame()->isVisible(); ++i) QTest::qWait(5);
        EXPECT_FALSE(program.Frame()->isVisible());
    }
    // Home first makes the result independent of the present choice: index 6 is Home and then six
    // times Down.
    static void Choose(QComboBox& list, int index) {
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(&list, Qt::Key_Down);
    }
    // Reads the painted pixel in the middle of the square, so the square must be empty or a piece
    // would cover its colour.
    static QColor BoardColour(VelmoraProgram& program, chess::Square square) {
        auto* board = program.Frame()->MainView()->Board();
        return board->grab().toImage().pixelColor(board->SquareRect(square).center());
    }

    test_support::TempDir home{"velmora-home"};
    test_support::TempDir data{"velmora-data"};
};

TEST_F(OptionsProgramTest, ChosenOptionsTakeEffectOnOkAndSurviveARestart) {
    const chess::Square e4 = chess::MakeSquare(4, 3);
    // A click on a check box inverts it, so the expected values are derived from the state before.
    bool wasPonder = false, wasLearning = false;
    {
        // The inner block destroys the first program before the second one starts.
        auto program = Start();
        ASSERT_NE(program->Frame(), nullptr);
        const app::AppConfig& config = program->App().Config();
        wasPonder = config.permanentBrain;
        wasLearning = config.learning;
        // If 32 were already set, the later checks would prove nothing.
        ASSERT_NE(config.maxHashMB, 32);

        bool driven = false;
        QTimer driver;
        // The options action doesn't return while its modal dialog is open. The timer fires inside
        // the dialog's own event loop, which is the only place to operate it from.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<dialogs::COptionsDlg*>(QApplication::activeModalWidget());
            // Until the dialog is up there is nothing to drive, and the next tick tries again.
            if (!dialog) return;
            // Stopped first, because the simulated input can process events and a further tick
            // would start the steps again.
            driver.stop();
            dialogs::CPropSheetOptions& sheet = dialog->Sheet();
            Choose(sheet.Board().BoardList(), 6);  // red
            dialogs::CPropPageOptionsEngine& engine = sheet.Engine();
            QTest::mouseClick(&engine.PermanentBrainBox(), Qt::LeftButton);
            QTest::mouseClick(&engine.LearningBox(), Qt::LeftButton);
            // The position in the list is not the stored value: entry 0 is saved as openingBook 4.
            Choose(engine.BookList(), 0);  // best
            Choose(engine.HashList(), engine.HashList().IndexOfValue(32));
            dialogs::CPropPageOptionsLevel& level = sheet.Level();
            Choose(level.TypeList(), 1);    // blitz
            Choose(level.PresetList(), 6);  // 15'+5"
            QLineEdit& host = sheet.Online().HostEdit();
            // Selecting everything makes the typed address replace the old one instead of being
            // added to it.
            host.selectAll();
            QTest::keyClicks(&host, QStringLiteral("chess.example.org:9000"));
            // The page showing at OK is the one stored as the start page.
            sheet.setCurrentIndex(dialogs::CPropSheetOptions::LevelPage);
            driven = true;
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        driver.start(20);
        // A disabled QAction ignores trigger(), so the command states are brought up to date
        // first.
        program->Frame()->UpdateCommandStates();
        program->Frame()->Action(views::ID_EDIT_OPTIONS)->trigger();
        // Fails if the action returned without the dialog ever having been operated.
        ASSERT_TRUE(driven);

        // At once, without a restart.
        EXPECT_EQ(config.boardTheme.Index(), 6);
        EXPECT_EQ(BoardColour(*program, e4), views::ColorOf(app::kBoardThemes[6].light));
        EXPECT_EQ(config.permanentBrain, !wasPonder);
        EXPECT_EQ(config.learning, !wasLearning);
        EXPECT_EQ(config.openingBook, 4);
        EXPECT_EQ(config.maxHashMB, 32);
        // The engine counts in KB: 32 MB are 32768.
        EXPECT_EQ(program->Engine().HashKB(), 32 * 1024);  // the engine took the new size
        EXPECT_EQ(program->Level().levelType, enginecontrol::LevelBlitz);
        EXPECT_EQ(program->Level().blitzMinutes, 15);
        EXPECT_EQ(program->Level().incrementSeconds, 5);
        EXPECT_EQ(config.optionsStartPage, dialogs::CPropSheetOptions::LevelPage);
        EXPECT_EQ(StoredOnlineHost(), "chess.example.org:9000");
        Exit(*program);
    }
    auto program = Start();
    // Taken anew, since the first reference belonged to the program that is gone.
    const app::AppConfig& config = program->App().Config();
    EXPECT_EQ(config.boardTheme.Index(), 6);
    EXPECT_EQ(config.permanentBrain, !wasPonder);
    EXPECT_EQ(config.openingBook, 4);
    EXPECT_EQ(config.maxHashMB, 32);
    EXPECT_EQ(program->Level().blitzMinutes, 15);
    EXPECT_EQ(program->Level().incrementSeconds, 5);
    EXPECT_EQ(config.optionsStartPage, dialogs::CPropSheetOptions::LevelPage);
    // The painted board is checked as well as the stored index, so the theme must also reach the
    // view at startup.
    EXPECT_EQ(BoardColour(*program, e4), views::ColorOf(app::kBoardThemes[6].light));
    EXPECT_EQ(StoredOnlineHost(), "chess.example.org:9000");
    Exit(*program);
}

}  // namespace
}  // namespace velmora::platform
