// A plain board until the real board view arrives: it draws the position
// with the board's colours and the chess glyphs of the desktop font, takes
// moves by clicking the piece and then its square, and has the operations
// the main frame calls on a board (ShowMove, DrawArrow, ClearMarks, ...).
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/app_config.h"
#include "chess/gui_position.h"
#include "views/move_path.h"

namespace velmora::dialogs {
class DialogService;
}

namespace velmora::views {

class CBoardPlaceholder : public QWidget {
    Q_OBJECT

  public:
    struct Arrow {
        chess::Square from = chess::NoSquare;
        chess::Square to = chess::NoSquare;
        QColor colour;
    };

    // `engineThinking` tells when input is refused (the engine is to move).
    CBoardPlaceholder(QWidget* parent, chess::GuiPosition& position, const app::AppConfig& config,
                      MovePath& movePath, dialogs::DialogService& dialogs,
                      std::function<bool()> engineThinking, std::function<void()> beep);

    // The move has been made in the game already.
    void ShowMove(const chess::GuiMove& move, bool animate);
    void DrawArrow(chess::Square from, chess::Square to, const QColor& colour);
    void MarkThreats();
    void ClearMarks();
    void ReloadPieces() { update(); }
    void ReloadBoard() { update(); }

    // The square under a point of the widget, or NoSquare; and back.
    chess::Square PointToSquare(const QPoint& point) const;
    QRect SquareRect(chess::Square square) const;
    chess::Square Selected() const { return selected_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int SquareSize() const;
    QPoint Origin() const;
    bool TryMove(chess::Square from, chess::Square to, chess::GuiMove& move);

    chess::GuiPosition& position_;
    const app::AppConfig& config_;
    MovePath& movePath_;
    dialogs::DialogService& dialogs_;
    std::function<bool()> engineThinking_;
    std::function<void()> beep_;
    chess::Square selected_ = chess::NoSquare;
    std::optional<Arrow> arrow_;
};

}  // namespace velmora::views
