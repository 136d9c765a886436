/*
 * Answers the program's requests for user input with modal Qt dialogs. Most methods build a dialog
 * on the stack, run it until it closes and then read the answer from it, so control returns to the
 * caller only after the user is done. Three commands have no dialog here: they show a notice and
 * give back values from the request. Texts arrive as UTF-16 and are turned into Qt strings on the
 * way.
 */
#include "dialogs/qt_dialog_service.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/desktop_texts.h"
#include "chess/text_encoding.h"
#include "dialogs/about_dlg.h"
#include "dialogs/add_move_dlg.h"
#include "dialogs/comment_dlg.h"
#include "dialogs/language_dlg.h"
#include "dialogs/message_boxes.h"
#include "dialogs/options_dlg.h"
#include "dialogs/promotion_dlg.h"
#include "dialogs/select_line_dlg.h"
#include "dialogs/setup_position_dlg.h"
#include "game/comment_edit.h"
#include "game/notation_text.h"

namespace velmora::dialogs {
namespace {

using app::MessageKey;

// The length is passed along because a view need not end in a null character. The result is a copy
// and does not depend on the view afterwards.
QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A catalogue text as a button or title: without the menu's mnemonic mark.
QString Plain(const std::u16string& text) {
    return QString::fromStdU16String(text).remove(QLatin1Char('&'));
}

const QString kPgnFilter = QStringLiteral("PGN Files (*.pgn)");

}  // namespace

QtDialogService::QtDialogService(const app::MessageCatalog& catalog, const app::AppConfig& config,
                                 views::BoardArt& art, std::filesystem::path assetsDirectory)
    : catalog_(catalog), config_(config), art_(art), assetsDirectory_(std::move(assetsDirectory)) {}

QString QtDialogService::Text(MessageKey key) const {
    return Plain(catalog_.Text(key));
}

// Shows the notice and returns the flags and column widths that came in, so a caller that stores
// them keeps its settings. The other fields of the result stay at their defaults.
SelectGameResult QtDialogService::SelectGame(const SelectGameRequest& request) {
    NotAvailable(catalog_.Text(MessageKey::SelectGame));
    SelectGameResult result;
    result.flags = request.flags;
    result.columnWidths = request.columnWidths;
    return result;
}

// The filter goes back as it came, so the caller's search settings survive the notice.
SearchGamesResult QtDialogService::SearchGames(const SearchGamesRequest& request) {
    NotAvailable(catalog_.Text(MessageKey::SearchGames));
    SearchGamesResult result;
    result.filter = request.filter;
    return result;
}

// Returns the header unedited after the notice.
GameDetailsResult QtDialogService::GameDetails(const GameDetailsRequest& request) {
    NotAvailable(catalog_.Text(MessageKey::GameDetails));
    GameDetailsResult result;
    result.header = request.header;
    return result;
}

// The outcome of exec is not looked at here; what a cancelled dialog means is left to Result.
OptionsResult QtDialogService::Options(const OptionsRequest& request) {
    COptionsDlg dialog(request, catalog_, art_, parent_);
    dialog.exec();
    return dialog.Result();
}

// Only an accepted dialog yields a position. Nothing is returned otherwise, so the caller can tell
// a cancel from an unchanged board.
std::optional<chess::GuiPosition> QtDialogService::SetupPosition(
    const chess::GuiPosition& current) {
    CSetupPositionDlg dialog(current, config_, art_, catalog_, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Position();
}

// There is no way to report a cancel: the caller gets whatever Piece holds once the dialog has
// closed, however it was closed.
chess::PieceCode QtDialogService::Promotion(bool white, const chess::GuiPosition& position) {
    CPromotionDlg dialog(white, config_.flipBoard != 0, &position, config_, art_, parent_);
    dialog.exec();
    return dialog.Piece();
}

game::AddMoveAnswer QtDialogService::AddMove(const game::MoveNode& current) {
    CAddMoveDlg dialog(current, catalog_, parent_);
    dialog.exec();
    return dialog.Answer();
}

int QtDialogService::SelectLine(const game::MoveNode& current, const chess::GuiPosition& position) {
    CSelectLineDlg dialog(current, position, config_, art_, catalog_, parent_);
    dialog.exec();
    return dialog.Chosen();
}

// The dialog only collects an edit. The tree is touched after acceptance alone, and the result
// tells the caller whether the edit was applied.
bool QtDialogService::EditComment(game::GameTree& tree, game::MoveNode& node) {
    CCommentDlg dialog(node, catalog_, parent_);
    if (dialog.exec() != QDialog::Accepted) return false;
    game::ApplyCommentEdit(tree, node, dialog.Edit());
    return true;
}

void QtDialogService::ShowMessage(std::u16string_view text) {
    ShowProgramMessage(parent_, Q(text));
}

bool QtDialogService::AskYesNo(std::u16string_view text, std::u16string_view caption) {
    return AskProgramQuestion(parent_, Q(text), Q(caption));
}

// Command names are menu texts and may carry the '&' mnemonic mark, which a message would show as
// a character. It is removed from a copy, since the view cannot be edited.
void QtDialogService::NotAvailable(std::u16string_view command) {
    std::u16string name(command);
    std::erase(name, u'&');
    ShowProgramMessage(parent_, Q(app::NotAvailableText(name, catalog_.SelectedMenuBar())));
}

std::optional<std::string> QtDialogService::OpenDatabaseFile(std::u16string_view title) {
    const QString file = QFileDialog::getOpenFileName(parent_, Q(title), QString(), kPgnFilter);
    // Qt returns an empty name when the user cancels.
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

// Uses a dialog object because the default suffix can be set only on one. A name typed as "games"
// then comes back as "games.pgn".
std::optional<std::string> QtDialogService::SaveDatabaseFile(std::u16string_view title) {
    QFileDialog dialog(parent_, Q(title), QString(), kPgnFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pgn"));
    // The check for an empty selection protects the front() call below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

void QtDialogService::About(const AboutInfo& info) {
    CAboutDlg dialog(info, assetsDirectory_ / "icons" / "velmora.png", parent_);
    dialog.exec();
}

// Returns the dialog's index whether or not it was accepted, so the dialog itself decides what
// stands for no choice.
int QtDialogService::ChooseLanguage(const app::LanguageChoice& choice) {
    CLanguageDlg dialog(choice, parent_);
    dialog.exec();
    return dialog.ChosenIndex();
}

}  // namespace velmora::dialogs
