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
#include "dialogs/language_dlg.h"
#include "dialogs/message_boxes.h"
#include "dialogs/options_dlg.h"
#include "dialogs/promotion_dlg.h"
#include "dialogs/setup_position_dlg.h"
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

QString QtDialogService::Text(MessageKey key) const {
    return Plain(catalog_.Text(key));
}

SelectGameResult QtDialogService::SelectGame(const SelectGameRequest& request) {
    NotAvailable(catalog_.Text(MessageKey::SelectGame));
    SelectGameResult result;
    result.flags = request.flags;
    result.columnWidths = request.columnWidths;
    return result;
}

SearchGamesResult QtDialogService::SearchGames(const SearchGamesRequest& request) {
    NotAvailable(catalog_.Text(MessageKey::SearchGames));
    SearchGamesResult result;
    result.filter = request.filter;
    return result;
}

GameDetailsResult QtDialogService::GameDetails(const GameDetailsRequest& request) {
    NotAvailable(catalog_.Text(MessageKey::GameDetails));
    GameDetailsResult result;
    result.header = request.header;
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
    QString lines;
    for (const game::MoveNode* child = current.firstChild; child; child = child->nextSibling)
        lines += Q(game::LineSummary(*child, catalog_.Text(MessageKey::MainLineBrackets))) +
                 QLatin1Char('\n');
    QMessageBox box(QMessageBox::Question, Text(MessageKey::AddMove), Text(MessageKey::OldMoves),
                    QMessageBox::NoButton, parent_);
    box.setObjectName(QStringLiteral("addMoveDialog"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(lines.trimmed());
    QPushButton* newLine = box.addButton(Text(MessageKey::AddNewLine), QMessageBox::AcceptRole);
    QPushButton* mainLine =
        box.addButton(Text(MessageKey::AddNewMainLine), QMessageBox::AcceptRole);
    QPushButton* overwrite = box.addButton(Text(MessageKey::Overwrite), QMessageBox::AcceptRole);
    box.addButton(Text(MessageKey::Cancel), QMessageBox::RejectRole);
    box.setDefaultButton(newLine);
    box.exec();
    game::AddMoveAnswer answer;
    if (box.clickedButton() == newLine) answer.button = game::AddMoveNewLine;
    if (box.clickedButton() == mainLine) answer.button = game::AddMoveNewMainLine;
    if (box.clickedButton() == overwrite) answer.button = game::AddMoveOverwriteLine;
    return answer;
}

int QtDialogService::SelectLine(const game::MoveNode& current, const chess::GuiPosition&) {
    QDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("selectLineDialog"));
    dialog.setWindowTitle(Text(MessageKey::SelectLine));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lines"));
    list->setAccessibleName(Text(MessageKey::SelectLine));
    for (const game::MoveNode* child = current.firstChild; child; child = child->nextSibling)
        list->addItem(Q(game::LineSummary(*child, catalog_.Text(MessageKey::MainLineBrackets))));
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Choosing a line closes the list at once.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return -1;
    return list->currentRow();
}

bool QtDialogService::EditComment(game::GameTree& tree, game::MoveNode& node) {
    game::CommentEdit edit = game::BeginCommentEdit(node);
    QDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("commentDialog"));
    dialog.setWindowTitle(Text(MessageKey::Comment));
    auto* text = new QPlainTextEdit(&dialog);
    text->setObjectName(QStringLiteral("commentText"));
    text->setAccessibleName(Text(MessageKey::Text));
    text->setPlainText(Q(chess::DecodeText(edit.comment)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    edit.comment = chess::EncodeUtf8(text->toPlainText().toStdU16String());
    game::ApplyCommentEdit(tree, node, edit);
    return true;
}

void QtDialogService::ShowMessage(std::u16string_view text) {
    ShowProgramMessage(parent_, Q(text));
}

bool QtDialogService::AskYesNo(std::u16string_view text, std::u16string_view caption) {
    return AskProgramQuestion(parent_, Q(text), Q(caption));
}

void QtDialogService::NotAvailable(std::u16string_view command) {
    std::u16string name(command);
    std::erase(name, u'&');
    ShowProgramMessage(parent_, Q(app::NotAvailableText(name, catalog_.SelectedMenuBar())));
}

std::optional<std::string> QtDialogService::OpenDatabaseFile(std::u16string_view title) {
    const QString file = QFileDialog::getOpenFileName(parent_, Q(title), QString(), kPgnFilter);
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

std::optional<std::string> QtDialogService::SaveDatabaseFile(std::u16string_view title) {
    QFileDialog dialog(parent_, Q(title), QString(), kPgnFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pgn"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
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
