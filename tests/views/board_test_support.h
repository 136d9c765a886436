// A board view on its own: a frame double that records the moves it is sent
// (and, like the frame, plays and shows them), a host double that counts
// beeps, and helpers for squares, clicks, drags and modal dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/app_config.h"
#include "chess/fen_text.h"
#include "chess/gui_position.h"
#include "views/board_art.h"
#include "views/board_view.h"
#include "views/board_view_host.h"
#include "views/move_path.h"

namespace velmora::views::testing {

inline chess::Square Sq(std::string_view name) {
    return chess::MakeSquare(name[0] - 'a', name[1] - '1');
}

struct RecordingPath : MovePath {
    std::vector<chess::GuiMove> moves;
    std::function<void(const chess::GuiMove&)> onMove;
    void SendUserMove(const chess::GuiMove& move) override {
        moves.push_back(move);
        if (onMove) onMove(move);
    }
    void SendReplay(game::MoveNode&) override {}
};

struct CountingHost : BoardViewHost {
    bool thinking = false;
    int beeps = 0;
    bool EngineThinking() const override { return thinking; }
    void Beep() override { ++beeps; }
};

// Runs `answer` on the first modal dialog that opens within two seconds
// (from inside that dialog's own event loop).
inline void WhenModalOpens(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<int>(200);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (--*deadline <= 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Equal pictures, or where they differ.
inline ::testing::AssertionResult SamePicture(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    QRect differ;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                differ = differ.united(QRect(x, y, 1, 1));
            }
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << count << " pixels differ within (" << differ.x() << ", " << differ.y() << ") "
           << differ.width() << "x" << differ.height();
}

class BoardViewTest : public ::testing::Test {
  protected:
    BoardViewTest() : config("/nonexistent"), art(VELMORA_ASSETS) {
        config.animationSpeed = 0;
        position.SetStartPosition();
    }

    // Shows a view of `pixels` square on the position.
    void Open(int pixels = 400) {
        view = std::make_unique<CBoardView>(&position, config, art, path, host);
        view->resize(pixels, pixels);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void SetFen(std::string_view fen) { ASSERT_TRUE(chess::ReadFen(position, fen)) << fen; }

    // Plays every move sent into the position and shows it, as the frame does.
    void PlayLikeTheFrame() {
        path.onMove = [this](const chess::GuiMove& move) {
            position.MakeMove(move);
            view->ShowMove(move, false);
        };
    }

    QPoint At(std::string_view square) const { return view->SquareRect(Sq(square)).center(); }

    void Click(std::string_view square) {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, At(square));
    }

    void Drag(std::string_view from, std::string_view to) {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, At(from));
        QTest::mouseMove(view.get(), (At(from) + At(to)) / 2);
        QTest::mouseMove(view.get(), At(to));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, At(to));
    }

    QImage Screen() const { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The position as a plain board window draws it: the oracle for "the
    // board shows the position and nothing else".
    QImage PlainBoard() {
        CBoardWnd plain(&position, config, art);
        plain.resize(view->size());
        return plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QRgb CentrePixel(std::string_view square) const { return Screen().pixel(At(square)); }

    app::AppConfig config;
    BoardArt art;
    chess::GuiPosition position;
    RecordingPath path;
    CountingHost host;
    std::unique_ptr<CBoardView> view;
};

}  // namespace velmora::views::testing
