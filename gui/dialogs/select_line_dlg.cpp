/*
 * Lets the user pick one of the moves that follow a node, shown as text under a picture of the
 * position. The constructor does the work: it puts a board over the dialog's own copy of the
 * position, walks the node's children into list rows and connects both list signals to one
 * handler, which stores the row and accepts. Rows are added in sibling order, so the stored row is
 * also the child's index.
 */
#include "dialogs/select_line_dlg.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "game/notation_text.h"
#include "views/board_wnd.h"

namespace velmora::dialogs {
namespace {

// The board's side: the handheld's 160 pixels, twice as large.
constexpr int kBoardSide = 320;

}  // namespace

CSelectLineDlg::CSelectLineDlg(const game::MoveNode& current, const chess::GuiPosition& position,
                               const app::AppConfig& config, views::BoardArt& art,
                               const app::MessageCatalog& catalog, QWidget* parent)
    : QDialog(parent), position_(position) {
    setObjectName(QStringLiteral("selectLineDialog"));
    setWindowTitle(QString::fromStdU16String(catalog.Text(app::MessageKey::SelectLine))
                       .remove(QLatin1Char('&')));
    board_ = new views::CBoardWnd(&position_, config, art, this);
    board_->setObjectName(QStringLiteral("board"));
    board_->setFixedSize(kBoardSide, kBoardSide);
    // Mouse events pass through, which leaves the board a mere picture.
    board_->setAttribute(Qt::WA_TransparentForMouseEvents);

    lines_ = new QListWidget(this);
    lines_->setObjectName(QStringLiteral("lines"));
    const std::u16string& brackets = catalog.Text(app::MessageKey::MainLineBrackets);
    for (const game::MoveNode* child = current.firstChild; child; child = child->nextSibling)
        lines_->addItem(QString::fromStdU16String(game::LineSummary(*child, brackets)));
    lines_->setCurrentRow(0);
    // A click chooses at once; so does Enter on the selected line.
    const auto choose = [this](QListWidgetItem* item) {
        chosen_ = lines_->row(item);
        accept();
    };
    connect(lines_, &QListWidget::itemClicked, this, choose);
    connect(lines_, &QListWidget::itemActivated, this, choose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(board_, 0, Qt::AlignHCenter);
    layout->addWidget(lines_);
    // With the focus here, Enter works at once on the first row selected above.
    lines_->setFocus();
}

}  // namespace velmora::dialogs
