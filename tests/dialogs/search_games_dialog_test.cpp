// The Search Games form driven with real keys and clicks: what it shows of a
// filter, what it gives back, Clear All, and the online-only controls.
#include "dialogs/search_games_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/message_catalog.h"
#include "dialogs/scripted_services.h"

namespace velmora::dialogs {
namespace {

using testing::ClickBox;

class SearchForm : public ::testing::Test {
  protected:
    SearchForm() { catalog.Load(std::filesystem::path(VELMORA_ASSETS) / "English.msg"); }
    // Builds and shows a form. The request dies on return, but the name lists it points to belong
    // to the fixture and stay valid while the dialog is used. The position key is filled in for
    // local forms too, so a form that is not online has to leave the position out by itself.
    // Showing the dialog matters because isVisible() is false for children of a hidden window.
    std::unique_ptr<SearchGamesDialog> Open(const database::SearchFilter& filter,
                                            bool online = false) {
        SearchGamesRequest request;
        request.filter = filter;
        request.players = &players;
        request.events = &events;
        request.eventLabel = catalog.Text(app::MessageKey::Event);
        request.offerCurrentPosition = online;
        request.offerStatistics = online;
        request.currentPositionKey = 0xC0FFEEu;
        auto dialog = std::make_unique<SearchGamesDialog>(request, catalog);
        dialog->show();
        return dialog;
    }
    // Sends real key presses after emptying the field. QLineEdit::setText would bypass the field's
    // input validation, and the cases with letters in a number field would then test nothing.
    static void Type(QLineEdit& edit, const char* text) {
        edit.clear();
        QTest::keyClicks(&edit, QString::fromLatin1(text));
    }

    app::MessageCatalog catalog;
    std::vector<std::string> players{"Tal,Mikhail", "Anand,Viswanathan", "anderssen,Adolf"};
    std::vector<std::string> events{"Linares", "Hastings"};
};

// One filling of the form and the filter expected from it. The row is a position in the list,
// while appliesWanted is the code stored in the filter, and the two differ: row 1 gives 3, row 2
// gives 1 and row 3 gives 2.
struct FormCase {
    const char* yearFrom;
    const char* yearTo;
    const char* eloFrom;
    const char* eloTo;
    int appliesRow;  // Both, One side, White, Black as the list shows them
    std::int32_t yearFromWanted, yearToWanted, eloFromWanted, eloToWanted, appliesWanted;
};

TEST_F(SearchForm, TakesTheFormBackIntoTheFilter) {
    // Years from their first four digits, empty fields -1, applies-to codes
    // 0 both, 3 one side, 1 White, 2 Black; letters never reach a number field.
    const FormCase cases[] = {
        {"1990", "1995", "2400", "2600", 0, 1990, 1995, 2400, 2600, 0},
        {"199512", "", "", "2500", 1, 1995, -1, -1, 2500, 3},
        {"", "2oo1", "25x00", "", 2, -1, 21, 2500, -1, 1},
        {"", "", "", "", 3, -1, -1, -1, -1, 2},
    };
    // In the third case the letters are dropped as they are typed: "2oo1" leaves 21, which is
    // returned as it stands with no century added, and "25x00" leaves 2500. In the second,
    // "199512" is cut to 1995.
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.yearFrom);
        // A fresh form for each case keeps the text and list row of the previous one from leaking
        // in.
        auto dialog = Open({});
        Type(dialog->YearFromField(), c.yearFrom);
        Type(dialog->YearToField(), c.yearTo);
        Type(dialog->EloFromField(), c.eloFrom);
        Type(dialog->EloToField(), c.eloTo);
        dialog->EloAppliesField().setCurrentIndex(c.appliesRow);
        const database::SearchFilter filter = dialog->Filter();
        EXPECT_EQ(filter.yearFrom, c.yearFromWanted);
        EXPECT_EQ(filter.yearTo, c.yearToWanted);
        EXPECT_EQ(filter.eloFrom, c.eloFromWanted);
        EXPECT_EQ(filter.eloTo, c.eloToWanted);
        EXPECT_EQ(filter.eloApplies, c.appliesWanted);
    }
}

TEST_F(SearchForm, ShowsAFilterAndGivesTheSameFilterBack) {
    // Fields not set here keep their defaults, and the checks below rely on two of them: yearTo is
    // -1, shown as an empty field, and whiteWins is 0.
    database::SearchFilter filter;
    filter.white = "Tal";
    filter.black = "Anders";
    filter.ignoreColors = 0;
    filter.event = "Lin";
    filter.yearFrom = 1960;
    filter.eloTo = 2700;
    // Set by code but checked by the list's text, so a mix-up between row numbers and codes shows
    // up on the way in as well as on the way back.
    filter.eloApplies = database::EloBlack;
    filter.draw = 1;
    filter.blackWins = 1;
    auto dialog = Open(filter);
    EXPECT_EQ(dialog->WhiteField().currentText(), QStringLiteral("Tal"));
    EXPECT_EQ(dialog->EloAppliesField().currentText(), QStringLiteral("Black"));
    EXPECT_TRUE(dialog->YearToField().text().isEmpty());
    const database::SearchFilter back = dialog->Filter();
    EXPECT_EQ(back.white, "Tal");
    EXPECT_EQ(back.black, "Anders");
    EXPECT_EQ(back.ignoreColors, 0);
    EXPECT_EQ(back.event, "Lin");
    EXPECT_EQ(back.yearFrom, 1960);
    EXPECT_EQ(back.yearTo, -1);
    EXPECT_EQ(back.eloTo, 2700);
    EXPECT_EQ(back.eloApplies, database::EloBlack);
    EXPECT_EQ(back.whiteWins, 0);
    EXPECT_EQ(back.draw, 1);
    EXPECT_EQ(back.blackWins, 1);
    EXPECT_EQ(back.currentPosition, 0);  // not offered: never set
}

TEST_F(SearchForm, ClearAllEmptiesTheFormAndSetsIgnoreColours) {
    database::SearchFilter filter;
    filter.white = "Tal";
    filter.ignoreColors = 0;
    filter.yearFrom = 1960;
    filter.eloFrom = 2500;
    filter.eloApplies = database::EloEitherSide;
    filter.whiteWins = filter.draw = filter.blackWins = 1;
    filter.currentPosition = 1;
    // Opened as online so that the current position box is offered and takes its tick from the
    // filter; otherwise there would be nothing for Clear All to untick.
    auto dialog = Open(filter, true);
    EXPECT_TRUE(dialog->CurrentPositionBox().isChecked());
    QTest::mouseClick(&dialog->ClearAllButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->WhiteField().currentText().isEmpty());
    EXPECT_TRUE(dialog->YearFromField().text().isEmpty());
    EXPECT_TRUE(dialog->EloFromField().text().isEmpty());
    EXPECT_TRUE(dialog->IgnoreColorsBox().isChecked());
    EXPECT_EQ(dialog->EloAppliesField().currentText(), QStringLiteral("Both"));
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(dialog->ResultBox(r).isChecked());
    EXPECT_FALSE(dialog->CurrentPositionBox().isChecked());
    // The filter counts as empty although the ignore colours box is ticked, so that setting alone
    // is not a search criterion.
    EXPECT_TRUE(dialog->Filter().IsEmpty());
}

TEST_F(SearchForm, OnlineControlsOnlyWhenAskedAndStatisticsClosesLikeOk) {
    auto local = Open({});
    EXPECT_FALSE(local->CurrentPositionBox().isVisible());
    EXPECT_FALSE(local->StatisticsButton().isVisible());
    // Set from code because a hidden box cannot be clicked. The tick must be ignored when the
    // filter is read, or a local search would be limited to a position the user never saw offered.
    local->CurrentPositionBox().setChecked(true);  // hidden: never taken back
    EXPECT_EQ(local->Filter().currentPosition, 0);

    auto online = Open({}, true);
    ASSERT_TRUE(online->CurrentPositionBox().isVisible());
    ClickBox(online->CurrentPositionBox());
    EXPECT_EQ(online->Filter().currentPosition, 1);
    // The key is the one handed over in the request; the form passes it through unchanged once the
    // box is ticked.
    EXPECT_EQ(online->Filter().positionKey, 0xC0FFEEu);
    // The spy has to exist before the click, since it records only signals emitted after it is
    // connected. A count of 1 also rules out the form being accepted twice.
    QSignalSpy accepted(online.get(), &QDialog::accepted);
    QTest::mouseClick(&online->StatisticsButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_TRUE(online->StatisticsPressed());
}

// The fixture lists Tal, Anand, anderssen in that order. A plain byte comparison would put the
// lower-case "anderssen" after "Tal", so finding it at index 1 proves that case is ignored, and
// Tal ends up at index 2.
TEST_F(SearchForm, NameFieldsOfferTheSortedNamesOfTheList) {
    auto dialog = Open({});
    QComboBox& white = dialog->WhiteField();
    ASSERT_EQ(white.count(), 3);
    // Sorted without regard to case.
    EXPECT_EQ(white.itemText(0), QStringLiteral("Anand,Viswanathan"));
    EXPECT_EQ(white.itemText(1), QStringLiteral("anderssen,Adolf"));
    EXPECT_EQ(dialog->EventField().itemText(0), QStringLiteral("Hastings"));
    // A name taken from the list reaches the filter.
    white.setCurrentIndex(2);
    EXPECT_EQ(dialog->Filter().white, "Tal,Mikhail");
}

}  // namespace
}  // namespace velmora::dialogs
