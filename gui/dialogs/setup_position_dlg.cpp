/*
 * Lets the user build a position on a working copy and closes with OK only when that copy passes
 * the validity tests. The board holds a reference to the copy, so clicks edit it directly, while
 * the piece buttons merely decide what a click places. The side to move, castling rights and
 * counters are not followed during editing; CheckPosition writes them from the check box and the
 * placement, and accept runs it first. Position and Fen therefore describe a finished set-up only
 * after that check.
 */
#include "dialogs/setup_position_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "chess/fen_text.h"
#include "dialogs/piece_button.h"
#include "dialogs/setup_board_wnd.h"

namespace velmora::dialogs {
namespace {

struct PieceChoice {
    const char* name;
    chess::PieceCode piece;
};

// White on the left, black on the right, as the dialog lists them.
constexpr std::array<PieceChoice, 12> kPieces = {{
    {"WK", chess::WhiteKing},
    {"BK", chess::BlackKing},
    {"WQ", chess::WhiteQueen},
    {"BQ", chess::BlackQueen},
    {"WR", chess::WhiteRook},
    {"BR", chess::BlackRook},
    {"WB", chess::WhiteBishop},
    {"BB", chess::BlackBishop},
    {"WN", chess::WhiteKnight},
    {"BN", chess::BlackKnight},
    {"WP", chess::WhitePawn},
    {"BP", chess::BlackPawn},
}};

}  // namespace

CSetupPositionDlg::CSetupPositionDlg(const chess::GuiPosition& current,
                                     const app::AppConfig& config, views::BoardArt& art,
                                     const app::MessageCatalog& catalog, QWidget* parent)
    : QDialog(parent), working_(current), catalog_(catalog) {
    setWindowTitle(Text(app::MessageKey::SetupPosition));
    // The stack came along with the copy and would not match a position changed by hand.
    working_.stateStack.clear();

    board_ = new CSetupBoardWnd(working_, config, art, this);
    board_->setMinimumSize(320, 320);
    board_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* pieces = new QGridLayout;
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (std::size_t i = 0; i < kPieces.size(); ++i) {
        auto* button = new PieceButton(kPieces[i].piece, kPieces[i].name, *board_, this);
        button->setCheckable(true);
        button->setFixedSize(48, 48);
        group->addButton(button);
        // Two buttons to a row: BR has index 5 and lands in row 5 / 2 = 2, column 5 % 2 = 1.
        pieces->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
        const chess::PieceCode piece = kPieces[i].piece;
        connect(button, &QAbstractButton::clicked, this,
                [this, piece] { board_->SetPieceToPlace(piece); });
        pieceButtons_.push_back(button);
    }
    // This is the white king, the piece the board places by default. setChecked does not emit
    // clicked, so the two have to agree from the start.
    pieceButtons_.front()->setChecked(true);

    auto* clear = new QPushButton(Text(app::MessageKey::Clear), this);
    clear->setObjectName("Clear");
    connect(clear, &QPushButton::clicked, this, &CSetupPositionDlg::Clear);
    whiteToMove_ = new QCheckBox(Text(app::MessageKey::WhiteToMove), this);
    whiteToMove_->setChecked(current.whiteToMove != 0);

    auto* column = new QVBoxLayout;
    column->addLayout(pieces);
    column->addSpacing(8);
    column->addWidget(clear);
    column->addWidget(whiteToMove_);
    column->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(app::MessageKey::Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetupPositionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetupPositionDlg::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(board_, 1);
    top->addLayout(column);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
}

QString CSetupPositionDlg::Text(app::MessageKey key) const {
    // A text the catalog has empty is taken from the English one.
    const std::u16string& text = catalog_.Text(key);
    return QString::fromStdU16String(text.empty() ? app::MessageCatalog::English().Text(key)
                                                  : text);
}

void CSetupPositionDlg::Clear() {
    working_.ClearBoard();
    // The position was changed without the board widget taking part, so the whole board is
    // repainted.
    board_->update();
}

bool CSetupPositionDlg::CheckPosition() {
    // From here the working copy is changed even if the answer turns out to be false.
    working_.whiteToMove = whiteToMove_->isChecked() ? 1 : 0;
    working_.CastlingFromPlacement();
    working_.SetMoveCounters(0, 1);
    // A king missing makes the check test meaningless: IsValidSetup first.
    return working_.IsValidSetup() && working_.LastMoveLegal();
}

void CSetupPositionDlg::accept() {
    // After a refusal the dialog stays open with the pieces as they were, ready to be corrected.
    if (CheckPosition()) {
        QDialog::accept();
        return;
    }
    // A message box whose title is only the program's name.
    QMessageBox box(QMessageBox::Warning, Text(app::MessageKey::Velmora),
                    Text(app::MessageKey::IllegalPosition), QMessageBox::Ok, this);
    box.setObjectName("IllegalPosition");
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::string CSetupPositionDlg::Fen() const {
    return chess::WriteFen(working_);
}

}  // namespace velmora::dialogs
