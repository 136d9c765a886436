#include "dialogs/qt_dialog_service.h"

#include <QApplication>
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
#include "dialogs/game_details_dialog.h"
#include "dialogs/language_dlg.h"
#include "dialogs/message_boxes.h"
#include "dialogs/options_dlg.h"
#include "dialogs/progress_window.h"
#include "dialogs/promotion_dlg.h"
#include "dialogs/search_games_dialog.h"
#include "dialogs/select_game_dialog.h"
#include "dialogs/select_line_dlg.h"
#include "dialogs/setup_position_dlg.h"
#include "dialogs/tree_statistics_dialog.h"
#include "game/comment_edit.h"
#include "game/notation_text.h"

namespace velmora::dialogs {
namespace {

using app::MessageKey;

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

QWidget* QtDialogService::Owner() const {
    // Above the dialog that is open (a question from the game list), else
    // above the main window.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return parent_;
}

QString QtDialogService::Text(MessageKey key) const {
    return Plain(catalog_.Text(key));
}

QtDialogService::~QtDialogService() = default;

SelectGameResult QtDialogService::SelectGame(const SelectGameRequest& request) {
    SelectGameDialog dialog(request, catalog_, *this, parent_);
    dialog.exec();
    return dialog.Result();
}

SearchGamesResult QtDialogService::SearchGames(const SearchGamesRequest& request) {
    SearchGamesDialog dialog(request, catalog_, Owner());
    SearchGamesResult result;
    result.accepted = dialog.exec() == QDialog::Accepted;
    result.statistics = result.accepted && dialog.StatisticsPressed();
    result.filter = result.accepted ? dialog.Filter() : request.filter;
    return result;
}

GameDetailsResult QtDialogService::GameDetails(const GameDetailsRequest& request) {
    GameDetailsDialog dialog(request, catalog_, *this, parent_);
    GameDetailsResult result;
    result.accepted = dialog.exec() == QDialog::Accepted;
    result.header = result.accepted ? dialog.Header() : request.header;
    result.replace = result.accepted && dialog.Replace();
    return result;
}

OptionsResult QtDialogService::Options(const OptionsRequest& request) {
    COptionsDlg dialog(request, catalog_, art_, parent_);
    dialog.exec();
    return dialog.Result();
}

std::optional<chess::GuiPosition> QtDialogService::SetupPosition(
    const chess::GuiPosition& current) {
    CSetupPositionDlg dialog(current, config_, art_, catalog_, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Position();
}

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

bool QtDialogService::EditComment(game::GameTree& tree, game::MoveNode& node) {
    CCommentDlg dialog(node, catalog_, parent_);
    if (dialog.exec() != QDialog::Accepted) return false;
    game::ApplyCommentEdit(tree, node, dialog.Edit());
    return true;
}

void QtDialogService::ShowMessage(std::u16string_view text) {
    ShowProgramMessage(Owner(), Q(text));
}

bool QtDialogService::AskYesNo(std::u16string_view text, std::u16string_view caption) {
    return AskProgramQuestion(Owner(), Q(text), Q(caption));
}

std::optional<std::string> QtDialogService::OpenDatabaseFile(std::u16string_view title) {
    const QString file = QFileDialog::getOpenFileName(Owner(), Q(title), QString(), kPgnFilter);
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

std::optional<std::string> QtDialogService::SaveDatabaseFile(std::u16string_view title) {
    QFileDialog dialog(Owner(), Q(title), QString(), kPgnFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pgn"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

void QtDialogService::BeginProgress(std::u16string_view label) {
    // Work inside work (a search that first indexes) keeps one window.
    if (progressDepth_++ > 0) return;
    progress_ = std::make_unique<ProgressWindow>(Owner(), Q(label), Text(MessageKey::Cancel));
}

bool QtDialogService::StepProgress(std::uint64_t done, std::uint64_t total) {
    return !progress_ || progress_->Step(done, total);
}

void QtDialogService::EndProgress() {
    if (progressDepth_ > 0 && --progressDepth_ == 0) progress_.reset();
}

std::optional<chess::GuiMove> QtDialogService::TreeStatistics(online::TreeTable& table) {
    TreeStatisticsDialog dialog(table, Owner());
    dialog.exec();
    return dialog.ChosenMove();
}

void QtDialogService::About(const AboutInfo& info) {
    CAboutDlg dialog(info, assetsDirectory_ / "icons" / "velmora.png", parent_);
    dialog.exec();
}

int QtDialogService::ChooseLanguage(const app::LanguageChoice& choice) {
    CLanguageDlg dialog(choice, parent_);
    dialog.exec();
    return dialog.ChosenIndex();
}

}  // namespace velmora::dialogs
