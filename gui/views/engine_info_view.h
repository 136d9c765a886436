// What the engine is doing, read from the controller's results as one
// consistent copy every 750 ms: the move it ponders on, the depth and the
// root move searched with the evaluation, then the best line with the nodes
// and their speed, a book move, or while analysing one line per analysis
// line. While analysing, a minus and a plus button change how many lines
// the analysis shows (1 to 6): the engine stops and starts again with them.
#pragma once

#include <QFrame>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "views/frame_context.h"

namespace velmora::views {

class CEngineInfoView : public QFrame {
    Q_OBJECT

  public:
    static constexpr int kTickMs = 750;
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 6;

    CEngineInfoView(QWidget* parent, FrameContext& context);

    // Called on every tick after the view's own repaint (the notation's
    // one-line analysis follows the same timer).
    void SetTickListener(std::function<void()> listener) { tickListener_ = std::move(listener); }

    // What the view draws from a copy of the results: the single-line items
    // first (pondering, depth), then the line area's texts.
    struct Shown {
        QStringList items;
        QStringList lines;
        bool wrapLines = false;  // the book move and the one best line wrap
    };
    Shown Compose(const EngineSnapshot& snapshot) const;

    QRect FewerLinesButton() const;
    QRect MoreLinesButton() const;
    bool ButtonsShown() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void ChangeLines(int delta);

    FrameContext& context_;
    QTimer timer_;
    std::function<void()> tickListener_;
};

}  // namespace velmora::views
