// A plain engine information until the real view arrives: depth, the root
// move searched and the reported lines with their scores.
#pragma once

#include <QFrame>
#include <QTimer>

#include "views/frame_engine.h"

namespace velmora::views {

class CEngineInfoPlaceholder : public QFrame {
    Q_OBJECT

  public:
    CEngineInfoPlaceholder(QWidget* parent, const FrameEngine& engine);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const FrameEngine& engine_;
    QTimer timer_;
};

}  // namespace velmora::views
