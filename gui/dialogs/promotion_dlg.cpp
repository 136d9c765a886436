/*
 * Lays out a fixed-size dialog with a display-only board and four piece buttons, and records the
 * piece picked. Clicks and letter keys both end in Choose(), which stores the piece and accepts;
 * any other way of closing leaves piece_ at 0.
 */
#include "dialogs/promotion_dlg.h"

#include <QKeyEvent>

#include "dialogs/piece_button.h"
#include "views/board_wnd.h"

namespace velmora::dialogs {
namespace {

struct Choice {
    const char* name;
    chess::PieceCode kind;
    int key;
};

constexpr std::array<Choice, 4> kChoices = {{{"Q", chess::Queen, Qt::Key_Q},
                                             {"R", chess::Rook, Qt::Key_R},
                                             {"B", chess::Bishop, Qt::Key_B},
                                             {"N", chess::Knight, Qt::Key_N}}};

// Takes edges, not a width and height: (40, 10, 200, 170) becomes x 80, y 20 and a size of 320 by
// 320.
QRect Scaled(int left, int top, int right, int bottom) {
    constexpr int s = CPromotionDlg::kScale;
    return {left * s, top * s, (right - left) * s, (bottom - top) * s};
}

}  // namespace

// With the board not turned, White gives true == false, so the buttons go above; Black gives false
// == false, so they go below.
CPromotionDlg::CPromotionDlg(bool whitePromotes, bool flipBoard, const chess::GuiPosition* position,
                             const app::AppConfig& config, views::BoardArt& art, QWidget* parent)
    : QDialog(parent),
      white_(whitePromotes),
      // White promotes at the top unless the board is turned; Black the other way.
      buttonsBelow_(whitePromotes == flipBoard) {
    setWindowTitle(QStringLiteral("Velmora"));
    setFixedSize(Scaled(0, 0, 240, 210).size());

    // Created before the buttons, since each of them takes a reference to it.
    board_ = new views::CBoardWnd(position, config, art, this);
    board_->setGeometry(buttonsBelow_ ? Scaled(40, 10, 200, 170) : Scaled(40, 40, 200, 200));
    board_->setAttribute(Qt::WA_TransparentForMouseEvents);

    const int top = buttonsBelow_ ? 170 : 10;
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
        const chess::PieceCode piece = kChoices[i].kind | (white_ ? 0 : chess::BlackBit);
        auto* button = new PieceButton(piece, kChoices[i].name, *board_, this);
        // The left edges are 60, 90, 120 and 150, so the row ends at 180 and is centred in the
        // width of 240.
        const int left = 60 + 30 * static_cast<int>(i);
        button->setGeometry(Scaled(left, top, left + 30, top + 30));
        // The piece is captured by value because the loop variable is gone when the click comes.
        connect(button, &QAbstractButton::clicked, this, [this, piece] { Choose(piece); });
        buttons_[i] = button;
    }
    buttons_[0]->setFocus();
}

void CPromotionDlg::Choose(chess::PieceCode piece) {
    piece_ = piece;
    accept();
}

void CPromotionDlg::keyPressEvent(QKeyEvent* event) {
    // The pieces' letters choose as well.
    for (const Choice& choice : kChoices) {
        if (event->key() == choice.key) {
            Choose(choice.kind | (white_ ? 0 : chess::BlackBit));
            return;
        }
    }
    // Other keys keep their usual dialog meaning, such as Escape to cancel.
    QDialog::keyPressEvent(event);
}

}  // namespace velmora::dialogs
