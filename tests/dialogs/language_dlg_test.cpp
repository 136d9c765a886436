// The first start's language dialog driven with real clicks and keys.
#include "dialogs/language_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/language_files.h"
#include "dialogs/about_dlg.h"
#include "support/temp_dir.h"

namespace velmora::dialogs {
namespace {

using test_support::TempDir;
using test_support::WriteBytes;

// Reaches a standard button through the dialog's own button box, so the tests need no accessor for
// it. The dialog must hold a QDialogButtonBox, because the result of findChild is used without a
// null check.
QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

class LanguageDialogTest : public ::testing::Test {
  protected:
    LanguageDialogTest() {
        // Four files go in, and the first test expects two languages out: messages.msg and
        // notes.txt are left off the list. One byte of content is enough for a file to be listed.
        for (const char* name : {"English.msg", "Deutsch.msg", "messages.msg", "notes.txt"})
            WriteBytes(dir / name, "x");
        choice = app::ListLanguages(dir.path());
    }
    // Runs the dialog; `act` clicks in it once it is up.
    int Run(const std::function<void(CLanguageDlg&)>& act) {
        CLanguageDlg dialog(choice);
        // The timer has to be set before exec, which blocks. It fires once exec's event loop runs,
        // so the clicks reach a dialog that is already up.
        QTimer::singleShot(0, &dialog, [&] { act(dialog); });
        dialog.exec();
        return dialog.ChosenIndex();
    }

    TempDir dir{"velmora-languages"};
    app::LanguageChoice choice;
};

TEST_F(LanguageDialogTest, ListsTheLanguagesWithEnglishPreselected) {
    CLanguageDlg dialog(choice);
    QComboBox* list = dialog.List();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Deutsch"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("English"));
    EXPECT_EQ(list->currentText(), QStringLiteral("English"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Language"));
    EXPECT_FALSE(list->accessibleName().isEmpty());
}

TEST_F(LanguageDialogTest, OkChoosesTheSelectionAndCancelChoosesNone) {
    const int chosen = Run([](CLanguageDlg& dialog) {
        // On a closed combo box the Up key steps the selection directly, here from row 1 to row 0.
        QTest::keyClick(dialog.List(), Qt::Key_Up);  // from English to Deutsch
        QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // Stops the test on -1, which would otherwise index the vector on the next line.
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(choice.languages[chosen].name, u"Deutsch");

    EXPECT_EQ(Run([](CLanguageDlg& dialog) {
                  QTest::mouseClick(Button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
              }),
              -1);
    EXPECT_EQ(Run([](CLanguageDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }), -1);
}

TEST_F(LanguageDialogTest, AnEmptyListCannotBeConfirmed) {
    // Drops the two languages the fixture's constructor listed.
    choice = {};
    CLanguageDlg dialog(choice);
    EXPECT_FALSE(Button(dialog, QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(dialog.ChosenIndex(), -1);
}

TEST(AboutDialogTest, ShowsTheHashSizeAsPlainText) {
    AboutInfo info;
    info.productName = u"Velmora 2";
    info.hashText = u"Hash tables: <b>8192</b> KB";
    CAboutDlg dialog(info, "/nonexistent/icon.png");
    EXPECT_EQ(dialog.HashLabel()->text(), QStringLiteral("Hash tables: <b>8192</b> KB"));
    // The text check alone is not enough: a label that rendered the tags as bold would still
    // return the same string from text().
    EXPECT_EQ(dialog.HashLabel()->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace velmora::dialogs
