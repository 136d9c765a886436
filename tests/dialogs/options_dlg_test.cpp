// The Options dialog driven with real clicks and keys: what OK returns when
// nothing was touched, the board page's colour buttons, preview and colour
// dialog, the hash caps, the level page's limits and the online address.
#include "dialogs/options_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/app_config.h"
#include "app/custom_colours.h"
#include "app/message_catalog.h"
#include "dialogs/choice_combo.h"
#include "dialogs/level_value_edit.h"
#include "dialogs/prop_page_options_board.h"
#include "dialogs/prop_page_options_engine.h"
#include "dialogs/prop_page_options_input.h"
#include "dialogs/prop_page_options_level.h"
#include "dialogs/prop_page_options_online.h"
#include "dialogs/prop_sheet_options.h"
#include "support/temp_dir.h"
#include "views/board_art.h"
#include "views/board_wnd.h"

namespace velmora::dialogs {
namespace {

using enginecontrol::CLevel;
using namespace enginecontrol;  // the level page's control ids

// Runs `act` on the first modal window of type T that opens within two
// seconds (a message box, the colour dialog).
template <typename T>
class ModalCatcher {
  public:
    // Must be created before the click that opens the window. That click does not return until the
    // window closes, but the timer keeps firing in the window's own event loop and can operate it
    // from there.
    explicit ModalCatcher(std::function<void(T&)> act) : act_(std::move(act)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null both when no modal window is up and when it is of another type.
            // In either case the search goes on.
            if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
                // Stopped before act_ runs, because act_ may process events while the window is
                // still active; another tick would then run it a second time.
                timer_.stop();
                seen = true;
                act_(*window);
            } else if (++ticks_ > 200) {
                // 200 ticks of 10 ms make the two seconds. After that seen stays false, which the
                // tests assert on.
                timer_.stop();
            }
        });
        timer_.start();
    }
    bool seen = false;

  private:
    std::function<void(T&)> act_;
    QTimer timer_;
    int ticks_ = 0;
};

class OptionsDialog : public ::testing::Test {
  protected:
    // The configuration is tied to the temporary directory but not loaded, so each test starts
    // from its constructed values and changes them before Open.
    OptionsDialog() : config(dir.path()), art(VELMORA_ASSETS) {
        catalog.Load(std::filesystem::path(VELMORA_ASSETS) / "English.msg");
    }

    void Open() {
        // The old dialog goes first, so that none outlives the request it was built from, which
        // the next statement replaces.
        dialog.reset();
        // Takes the fixture's members as they are now. Changing config, level, affordableHashKB or
        // onlineHost has to happen before this call to be part of the request.
        request = std::make_unique<OptionsRequest>(
            OptionsRequest{config, level, game::CompHuman, affordableHashKB, onlineHost});
        dialog = std::make_unique<COptionsDlg>(*request, catalog, art);
        dialog->show();
        // A fatal assertion returns from the enclosing function, so helpers that use one must
        // return void. It leaves Open, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    CPropSheetOptions& Sheet() const { return dialog->Sheet(); }
    void ShowPage(int page) {
        QTabBar* tabs = Sheet().tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        ASSERT_EQ(Sheet().currentIndex(), page);
    }
    // Chooses entry `index` of a list with the keyboard.
    static void Choose(QComboBox& list, int index) {
        // Starting from Home makes the result independent of the earlier selection: index 3 is
        // Home and three steps down. The selection passes through the entries in between, so their
        // change handlers can run too.
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(&list, Qt::Key_Down);
        ASSERT_EQ(list.currentIndex(), index);
    }
    static void Type(QAbstractSpinBox& edit, const QString& text) {
        edit.setFocus();
        // Selecting the old text first makes the typed text replace it. The Tab at the end moves
        // the focus away, which makes a spin box take over what was typed.
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Tab);
    }
    // Kept apart from Ok for the case where the dialog refuses to close.
    void ClickOk() {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    // For cases in which OK must be accepted; a dialog that stays open is reported as a failure.
    // The result is read after closing, while the dialog object still exists.
    OptionsResult Ok() {
        ClickOk();
        EXPECT_FALSE(dialog->isVisible());
        return dialog->Result();
    }
    // The preview's colour in the middle of an empty square.
    QColor PreviewColour(chess::Square square) const {
        // Reads a pixel from a rendering of the preview widget, so it tests what is painted and
        // not what is configured. A piece on the square would cover the centre, hence the two
        // empty squares below.
        views::CBoardWnd& preview = Sheet().Board().Preview();
        return preview.grab().toImage().pixelColor(preview.SquareRect(square).center());
    }

    // Declared before config, whose constructor takes its path. Members are initialized in this
    // order.
    test_support::TempDir dir{"velmora-options"};
    app::AppConfig config;
    app::MessageCatalog catalog;
    views::BoardArt art;
    CLevel level;
    // 16384 KB are 16 MB. A test that needs less memory lowers it before Open.
    std::int32_t affordableHashKB = 16384;
    std::string onlineHost = "127.0.0.1:8620";
    // Declared before the dialog so that it is destroyed after it.
    std::unique_ptr<OptionsRequest> request;
    std::unique_ptr<COptionsDlg> dialog;
};

// File plus rank, both counted from 0, is odd on light squares: a4 gives 0 + 3 = 3, a5 gives 0 + 4
// = 4.
constexpr chess::Square kLightSquare = chess::MakeSquare(0, 3);  // a4, empty in the preview
constexpr chess::Square kDarkSquare = chess::MakeSquare(0, 4);   // a5

TEST_F(OptionsDialog, OkWithoutChangesReturnsOnlyThePageThenActive) {
    config.optionsStartPage = 1;
    Open();
    EXPECT_EQ(Sheet().currentIndex(), 1);
    EXPECT_EQ(Sheet().count(), 5);
    EXPECT_EQ(Sheet().tabText(0), QStringLiteral("Board"));
    EXPECT_EQ(Sheet().tabText(3), QStringLiteral("Level"));
    // The level page has index 3, which is the startPage expected below. The sheet was opened on
    // page 1, so a value merely passed through would be noticed.
    ShowPage(CPropSheetOptions::LevelPage);
    const OptionsResult result = Ok();
    EXPECT_TRUE(result.accepted);
    // Moving to another page is not a change of settings: it is reported in startPage alone, and
    // the three optional parts stay empty.
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.startPage, 3);
    EXPECT_FALSE(result.settings);
    EXPECT_FALSE(result.level);
    EXPECT_FALSE(result.onlineHost);
}

TEST_F(OptionsDialog, CancelReturnsNothingAccepted) {
    Open();
    // Makes a real change, so that the missing settings after Escape show it was dropped.
    QTest::mouseClick(&Sheet().Engine().LearningBox(), Qt::LeftButton);
    ShowPage(CPropSheetOptions::OnlinePage);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    const OptionsResult result = dialog->Result();
    EXPECT_FALSE(result.accepted);
    // The online page was in front when Escape came, yet its index is not handed back.
    EXPECT_EQ(result.startPage, 0);
    EXPECT_FALSE(result.settings);
}

TEST_F(OptionsDialog, ColourButtonsFollowThePlainBoardsAndThePreviewItsColours) {
    config.boardTheme.SetIndex(5);  // green
    Open();
    CPropPageOptionsBoard& page = Sheet().Board();
    EXPECT_TRUE(page.LightButton().isEnabled());
    // Wood is not a plain two-colour board, so both colour buttons go grey. Blue and green are
    // plain ones and enable them.
    Choose(page.BoardList(), 0);  // wood
    EXPECT_FALSE(page.LightButton().isEnabled());
    EXPECT_FALSE(page.DarkButton().isEnabled());
    Choose(page.BoardList(), 2);  // blue
    EXPECT_TRUE(page.LightButton().isEnabled());
    EXPECT_TRUE(page.DarkButton().isEnabled());
    // Taken before OK: the preview follows the list at once, with the light and dark colours of
    // entry 2.
    EXPECT_EQ(PreviewColour(kLightSquare), QColor(158, 194, 239));
    EXPECT_EQ(PreviewColour(kDarkSquare), QColor(57, 122, 174));
    // The main board is not touched before OK.
    EXPECT_EQ(config.boardTheme.Index(), 5);
    const OptionsResult result = Ok();
    ASSERT_TRUE(result.settings);
    EXPECT_EQ(result.settings->boardTheme.Index(), 2);
}

TEST_F(OptionsDialog, AChosenGreenColourIsSavedAndChoosingGreenAgainRestoresItsOwn) {
    config.boardTheme.SetIndex(5);
    Open();
    // The sixteen custom colours belong to QColorDialog as a whole, not to one dialog object. They
    // are therefore copied while the chooser is open and compared after it has closed.
    std::array<QColor, 16> offered{};
    ModalCatcher<QColorDialog> chooser([&](QColorDialog& colours) {
        for (int i = 0; i < 16; ++i)
            offered[static_cast<std::size_t>(i)] = QColorDialog::customColor(i);
        colours.setCurrentColor(QColor(10, 100, 20));
        colours.accept();
    });
    // Returns only once the catcher has accepted the colour dialog, so seen can be checked right
    // away.
    QTest::mouseClick(&Sheet().Board().LightButton(), Qt::LeftButton);
    ASSERT_TRUE(chooser.seen);
    const auto green = app::CustomSquareColours(5);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(offered[static_cast<std::size_t>(i)],
                  views::ColorOf(green[static_cast<std::size_t>(i)]))
            << i;
    EXPECT_EQ(PreviewColour(kLightSquare), QColor(10, 100, 20));
    OptionsResult result = Ok();
    ASSERT_TRUE(result.settings);
    // OK only hands the settings back; writing them is the caller's part. They go to the same
    // temporary directory that the second configuration loads from.
    ASSERT_TRUE(result.settings->Save());

    // A restart reads the colour back.
    app::AppConfig restarted(dir.path());
    ASSERT_TRUE(restarted.Load());
    EXPECT_EQ(restarted.boardTheme.LightColor(), app::PaletteRgb(10, 100, 20));
    // The next Open builds its request from config, so it now starts with the colour read from
    // disk.
    config = restarted;
    Open();
    EXPECT_EQ(PreviewColour(kLightSquare), QColor(10, 100, 20));
    Choose(Sheet().Board().BoardList(), 3);  // brown
    // Selecting green afresh loads the theme's own light colour, 230, 224, 198, in place of the
    // stored 10, 100, 20. Reopening the dialog, as above, does not do that.
    Choose(Sheet().Board().BoardList(), 5);  // green again
    EXPECT_EQ(PreviewColour(kLightSquare), QColor(230, 224, 198));
    result = Ok();
    ASSERT_TRUE(result.settings);
    EXPECT_EQ(result.settings->boardTheme.LightColor(), app::kBoardThemes[5].light);
}

TEST_F(OptionsDialog, ThePreviewShowsEveryPieceOnBothSquareColours) {
    // A static function supplies the position, so no dialog has to be opened.
    const chess::GuiPosition position = CPropPageOptionsBoard::PreviewPosition();
    for (const chess::PieceCode kind :
         {chess::King, chess::Queen, chess::Rook, chess::Bishop, chess::Knight, chess::Pawn})
        for (const chess::PieceCode colour : {chess::Empty, chess::BlackBit}) {
            // Both flags must be set by the scan of the board, so each piece has to stand at least
            // twice. An odd sum of file and rank is a light square: a1 gives 0 and is dark.
            bool onLight = false, onDark = false;
            for (int rank = 0; rank < 8; ++rank)
                for (int file = 0; file < 8; ++file)
                    if (position.At(chess::MakeSquare(file, rank)) == (kind | colour))
                        ((file + rank) % 2 ? onLight : onDark) = true;
            EXPECT_TRUE(onLight && onDark) << int(kind | colour);
        }
}

TEST_F(OptionsDialog, HashCapsAboveTheHandheldsAreOfferedAsFarAsMemoryAllows) {
    using Sizes = std::vector<std::int32_t>;
    const Sizes handheld{1, 2, 3, 4, 8, 12, 16};
    // The first argument is the current cap in MB, the second the affordable memory in KB. Even
    // with 8 MB affordable, 12 and 16 stay on the list.
    EXPECT_EQ(CPropPageOptionsEngine::HashChoicesMB(8, 8 * 1024), handheld);
    Sizes more = handheld;
    // 200 MB leave room for 128 but not for the next doubling, 256, so the list ends at 128.
    more.insert(more.end(), {32, 64, 128});
    EXPECT_EQ(CPropPageOptionsEngine::HashChoicesMB(8, 200 * 1024), more);
    // The cap the user chose stays on the list when memory got scarcer.
    Sizes kept = handheld;
    kept.push_back(1024);
    EXPECT_EQ(CPropPageOptionsEngine::HashChoicesMB(1024, 8 * 1024), kept);
}

TEST_F(OptionsDialog, SixteenMegabytesChosenWithLessToHaveIsWhatIsStored) {
    affordableHashKB = 8 * 1024;
    Open();
    ChoiceCombo& hash = Sheet().Engine().HashList();
    EXPECT_EQ(hash.currentText(), QStringLiteral("8 MB"));
    // Choose expects a row, so the value 16 is first turned into its position in the list.
    Choose(hash, hash.IndexOfValue(16));
    const OptionsResult result = Ok();
    ASSERT_TRUE(result.settings);
    // The user's choice is stored as it is and not cut down to the 8 MB affordable now.
    EXPECT_EQ(result.settings->maxHashMB, 16);
}

TEST_F(OptionsDialog, TheOtherPagesReturnWhatTheyShow) {
    Open();
    CPropPageOptionsEngine& engine = Sheet().Engine();
    // Clicks and keys are sent straight to the widgets, so the pages need not be brought to the
    // front first.
    QTest::mouseClick(&engine.PermanentBrainBox(), Qt::LeftButton);
    QTest::mouseClick(&engine.LearningBox(), Qt::LeftButton);
    Choose(engine.BookList(), 0);  // best
    CPropPageOptionsInput& input = Sheet().Input();
    QTest::mouseClick(&input.OneTapBox(), Qt::LeftButton);
    Choose(input.PlayersList(), 2);
    Choose(Sheet().Board().AnimationList(), 3);
    const OptionsResult result = Ok();
    ASSERT_TRUE(result.settings);
    // Compared with the opposite of the old value, so the test holds whichever way the default is
    // set.
    EXPECT_EQ(result.settings->permanentBrain, !config.permanentBrain);
    EXPECT_EQ(result.settings->learning, !config.learning);
    // A row is not the stored value: row 0 of the book list stands for 4, and row 3 of the
    // animation list for 50.
    EXPECT_EQ(result.settings->openingBook, 4);
    EXPECT_EQ(result.settings->oneTapInput, !config.oneTapInput);
    EXPECT_EQ(result.settings->animationSpeed, 50);
    // The play mode is returned beside the settings, not in them. The request went in with
    // CompHuman, and row 2 of the players list turns it into Analyse.
    EXPECT_EQ(result.playMode, game::Analyse);
}

TEST_F(OptionsDialog, ValuesWithoutAnEntryShowTheFallbacks) {
    // None of these four values has a list entry. Each list then falls back to a fixed value, 0,
    // 1200, 0 and 2 in the checks below, and is not left without a selection.
    config.animationSpeed = 7;
    config.replaySpeedMs = 999;
    config.newMoveMode = 9;
    config.openingBook = 8;
    Open();
    EXPECT_EQ(Sheet().Board().AnimationList().Value(), 0);
    EXPECT_EQ(Sheet().Board().ReplayList().Value(), 1200);
    EXPECT_EQ(Sheet().Input().NewMoveList().Value(), 0);
    EXPECT_EQ(Sheet().Engine().BookList().Value(), 2);
}

// A level typed into the page, and what OK stores of it.
struct TypedLevel {
    const char* name;
    int typeEntry;  // in the list's order: average time, blitz, time controls, easy
    // Typed in this order, after the type has been chosen.
    std::vector<std::pair<LevelPageControl, const char*>> typed;
    std::function<void(const CLevel&)> check;
};

TEST_F(OptionsDialog, TypedLevelValuesAreLimitedWhenStoredAndShownSoNextTime) {
    // Typed values are pulled to the nearest limit, not refused: 0 blitz minutes become 1, an
    // increment of 75 becomes 60, 500 seconds become 300 and easy level 9 becomes 6. Three equal
    // controls are stored as one, while a differing third keeps the count at 3.
    const TypedLevel cases[] = {
        {"blitz of 0 minutes",
         1,
         {{UnitEdit, "0"}, {IncrementEdit, "75"}},
         [](const CLevel& l) {
             EXPECT_EQ(l.levelType, LevelBlitz);
             EXPECT_EQ(l.blitzMinutes, 1);
             EXPECT_EQ(l.incrementSeconds, 60);
         }},
        {"500 seconds a move",
         0,
         {{UnitEdit, "500"}},
         [](const CLevel& l) {
             EXPECT_EQ(l.levelType, LevelAvTime);
             EXPECT_EQ(l.secondsPerMove, 300);
         }},
        {"easy level 9",
         3,
         {{UnitEdit, "9"}},
         [](const CLevel& l) {
             EXPECT_EQ(l.levelType, LevelEasy);
             EXPECT_EQ(l.easyDepth, 6);
         }},
        {"three identical controls",
         2,
         {{Moves1Edit, "40"},
          {Minutes1Edit, "20"},
          {Moves2Edit, "40"},
          {Minutes2Edit, "20"},
          {Moves3Edit, "40"},
          {Minutes3Edit, "20"}},
         [](const CLevel& l) {
             EXPECT_EQ(l.levelType, LevelTimeControls);
             EXPECT_EQ(l.timeControlCount, 1);
             EXPECT_EQ(l.tcMoves[0], 40);
             EXPECT_EQ(l.tcMinutes[0], 20);
         }},
        {"a third control that differs",
         2,
         {{Moves1Edit, "40"},
          {Minutes1Edit, "120"},
          {Moves2Edit, "20"},
          {Minutes2Edit, "60"},
          {Moves3Edit, "10"},
          {Minutes3Edit, "0"}},
         [](const CLevel& l) {
             EXPECT_EQ(l.timeControlCount, 3);
             EXPECT_EQ(l.tcMoves[2], 10);
             EXPECT_EQ(l.tcMinutes[2], 1);
         }},
    };
    for (const TypedLevel& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the level that the previous round stored further down, so the cases do not build
        // on each other.
        level = CLevel();
        Open();
        ShowPage(CPropSheetOptions::LevelPage);
        CPropPageOptionsLevel& page = Sheet().Level();
        // The type comes first because it decides which edits are in use and which range the unit
        // edit has.
        Choose(page.TypeList(), c.typeEntry);
        for (const auto& [edit, text] : c.typed) Type(page.Edit(edit), QString::fromLatin1(text));
        const OptionsResult result = Ok();
        // Checked before the value is read on the next line; an untouched level would come back
        // empty.
        ASSERT_TRUE(result.level);
        c.check(*result.level);

        // Opened again on the stored level, the page shows the limited values.
        level = *result.level;
        Open();
        CPropPageOptionsLevel& again = Sheet().Level();
        EXPECT_EQ(again.TypeList().currentIndex(), c.typeEntry);
        for (const auto& [edit, text] : c.typed) {
            // Only the range is checked, not the exact number, since the stored level may differ
            // from what was typed: of three equal controls just one is kept.
            const int shown = again.Edit(edit).value();
            // The unit edit serves seconds, minutes and easy levels alike, so its range is taken
            // from the reopened page's model. The other edits have fixed ranges.
            const UpDownRange range =
                edit == IncrementEdit ? LevelPage::kIncrementRange
                : edit == UnitEdit    ? again.Model().unitRange
                : (edit == Moves1Edit || edit == Moves2Edit || edit == Moves3Edit)
                    ? LevelPage::kMovesRange
                    : LevelPage::kMinutesRange;
            EXPECT_GE(shown, range.low) << edit;
            EXPECT_LE(shown, range.high) << edit;
        }
    }
}

TEST_F(OptionsDialog, TheLevelWidgetsShowAndHideAsTheTypeAsks) {
    Open();
    ShowPage(CPropSheetOptions::LevelPage);
    CPropPageOptionsLevel& page = Sheet().Level();
    Choose(page.TypeList(), 3);  // easy
    EXPECT_EQ(page.UnitLabel().text(),
              QString::fromStdU16String(catalog.Text(app::MessageKey::LevelEasy)));
    EXPECT_TRUE(page.Edit(UnitEdit).isVisible());
    EXPECT_FALSE(page.Edit(IncrementEdit).isVisible());
    EXPECT_FALSE(page.Control(TimeControl1Group)->isVisible());
    // The presets belong to the chosen type, so the list is filled anew when the type changes.
    EXPECT_EQ(page.PresetList().count(), 6);

    Choose(page.TypeList(), 2);  // time controls
    EXPECT_FALSE(page.Edit(UnitEdit).isVisible());
    EXPECT_TRUE(page.Edit(Moves2Edit).isVisible());
    EXPECT_TRUE(page.Control(TimeControl3Group)->isVisible());
    // With all remaining moves given to control 2, its own move count has no meaning and no moves
    // are left for a third control, so both disappear. The box number counts from 1, like the
    // names of the edits.
    QTest::mouseClick(&page.AllMovesBox(2), Qt::LeftButton);
    EXPECT_FALSE(page.Edit(Moves2Edit).isVisible());
    EXPECT_FALSE(page.Control(TimeControl3Group)->isVisible());

    // The preset "40/120',20/60' " shows control 3 as control 2, boxes clear.
    QTest::mouseClick(&page.AllMovesBox(2), Qt::LeftButton);
    // The preset has just two controls, so the second one, 20 moves in 60 minutes, is also what
    // the third shows.
    Choose(page.PresetList(), 5);
    EXPECT_EQ(page.PresetList().currentText(), QStringLiteral("40/120',20/60' "));
    EXPECT_FALSE(page.AllMovesBox(2).isChecked());
    EXPECT_EQ(page.Edit(Moves3Edit).value(), 20);
    EXPECT_EQ(page.Edit(Minutes3Edit).value(), 60);
    EXPECT_TRUE(page.Control(TimeControl3Group)->isVisible());
}

TEST_F(OptionsDialog, AnInvalidOnlineAddressIsRefusedWithTheReason) {
    // Covers an empty text, ports just outside 1 to 65535, a path, a user name, a space inside the
    // address and a port that is not a pure number.
    for (const char* bad : {"", "chess.example.org:0", "chess.example.org:65536", "host/path",
                            "user@host", "two words", "host:80x"}) {
        SCOPED_TRACE(bad);
        Open();
        QLineEdit& edit = Sheet().Online().HostEdit();
        // The field opens with the current host in it. It is emptied explicitly because typing an
        // empty string would leave the old address standing.
        edit.selectAll();
        edit.del();
        QTest::keyClicks(&edit, QString::fromLatin1(bad));
        QString message;
        // Declared after message, which its lambda writes to, and before the click, which stays
        // blocked until the box is accepted.
        ModalCatcher<QMessageBox> box([&](QMessageBox& shown) {
            message = shown.text();
            shown.accept();
        });
        // Not Ok(), which would report the dialog that rightly stays open as a failure.
        ClickOk();
        ASSERT_TRUE(box.seen);
        EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1:8620"))) << message.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        // The dialog was opened on another page, so the refusal itself must have brought the
        // online page to the front.
        EXPECT_EQ(Sheet().currentIndex(), CPropSheetOptions::OnlinePage);
        dialog->reject();
    }
}

TEST_F(OptionsDialog, AValidOnlineAddressIsReturnedWithItsPort) {
    // A missing port becomes 8620, surrounding spaces are removed, and the brackets separate the
    // colons of an IPv6 address from the one before its port.
    const std::pair<const char*, const char*> cases[] = {
        {"chess.example.org", "chess.example.org:8620"},
        {" 10.0.0.2:80 ", "10.0.0.2:80"},
        {"[::1]:9000", "[::1]:9000"},
    };
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed);
        Open();
        QLineEdit& edit = Sheet().Online().HostEdit();
        edit.selectAll();
        edit.del();
        QTest::keyClicks(&edit, QString::fromLatin1(typed));
        const OptionsResult result = Ok();
        EXPECT_TRUE(result.accepted);
        EXPECT_FALSE(result.changed);  // the four pages are untouched
        // Tested before it is dereferenced below. The address has its own optional part, which is
        // why it arrives although changed is false.
        ASSERT_TRUE(result.onlineHost);
        EXPECT_EQ(*result.onlineHost, stored);
    }
}

}  // namespace
}  // namespace velmora::dialogs
