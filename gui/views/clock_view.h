// Both players' times in one line, and a dot for the side to move. At the
// blitz and time-control levels the clock shows the time left (0 once it is
// used up, and the loss on time is announced once per game while play goes
// on); at the other levels, or while analysing or training, how long each
// side has thought about the current move. The running side's separator
// blinks while the engine works; from an hour on the clock reads hours and
// minutes.
#pragma once

#include <QFrame>
#include <QTimer>

#include "views/frame_context.h"

namespace velmora::views {

class CClockView : public QFrame {
    Q_OBJECT

  public:
    static constexpr int kTickMs = 1000;

    CClockView(QWidget* parent, FrameContext& context);

    // What the view shows now ("5:00  4:59"), as it is drawn.
    QString ShownText() const;
    // The dot for the side to move, in the view's coordinates.
    QRect SideToMoveDot() const;
    bool WhiteToMove() const;
    // A clock level's time that ran out is announced (once per game).
    void CheckTimeLoss();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The values in seconds of White (left) and Black (right), and whether
    // they are the time left.
    struct Values {
        std::int64_t white = 0, black = 0;
        bool remaining = false;
    };
    Values CurrentValues() const;
    bool ClockLevelShown() const;

    FrameContext& context_;
    QTimer timer_;
};

}  // namespace velmora::views
