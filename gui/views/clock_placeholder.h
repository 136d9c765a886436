// A plain clock until the real clock view arrives: both sides' used time,
// and a dot for the side to move, repainted every second.
#pragma once

#include <QFrame>
#include <QTimer>

#include "chess/gui_position.h"
#include "views/clock_readout.h"

namespace velmora::views {

class CClockPlaceholder : public QFrame {
    Q_OBJECT

  public:
    // `clock` may be null (no clock: both show 0:00).
    CClockPlaceholder(QWidget* parent, const ClockReadout* clock,
                      const chess::GuiPosition& position);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const ClockReadout* clock_;
    const chess::GuiPosition& position_;
    QTimer timer_;
};

}  // namespace velmora::views
