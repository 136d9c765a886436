// Board drawing speed: every paint of the board view is timed from inside
// (its paint handler), so the figures are the drawing alone: one full
// repaint (all 64 squares and pieces composed again and copied out), one
// frame of a move's animation and one step of a drag.
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "app/app_config.h"
#include "chess/fen_text.h"
#include "chess/move_text.h"
#include "views/board_art.h"
#include "views/board_view.h"
#include "views/board_view_host.h"
#include "views/move_path.h"

namespace {

using namespace velmora;

struct NoFrame : views::MovePath {
    void SendUserMove(const chess::GuiMove&) override {}
    void SendReplay(game::MoveNode&) override {}
};

struct NoHost : views::BoardViewHost {
    bool EngineThinking() const override { return false; }
    void Beep() override {}
};

class TimedBoard : public views::CBoardView {
  public:
    using CBoardView::CBoardView;
    std::vector<double> full, partial;  // microseconds per paint

  protected:
    void paintEvent(QPaintEvent* event) override {
        QElapsedTimer timer;
        timer.start();
        CBoardView::paintEvent(event);
        const double us = timer.nsecsElapsed() / 1000.0;
        (event->rect() == rect() ? full : partial).push_back(us);
    }
};

void Report(const char* what, std::vector<double> samples) {
    if (samples.empty()) {
        std::printf("%-34s no samples\n", what);
        return;
    }
    std::sort(samples.begin(), samples.end());
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
    std::printf("%-34s median %8.1f us   mean %8.1f us   (%zu paints)\n", what,
                samples[samples.size() / 2], mean, samples.size());
}

chess::GuiMove Move(chess::GuiPosition& position, const char* text) {
    chess::GuiMove move;
    if (!chess::ReadMoveText(position, text, move)) std::abort();
    return move;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int square = argc > 1 ? std::max(8, std::atoi(argv[1])) : 100;

    app::AppConfig config("/nonexistent");
    config.animationSpeed = 1;
    views::BoardArt art(VELMORA_ASSETS);
    NoFrame frame;
    NoHost host;
    chess::GuiPosition position;
    chess::ReadFen(position, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8");

    std::printf("board of %d pixels (%d-pixel squares), offscreen\n", 8 * square, square);
    for (int board : {0, 2}) {  // the wood picture and plain colours
        config.boardTheme.SetIndex(board);
        TimedBoard view(&position, config, art, frame, host);
        view.resize(8 * square, 8 * square);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) return 1;
        view.repaint();  // the first paint also scales the art
        view.full.clear();
        view.partial.clear();

        for (int i = 0; i < 200; ++i) {
            view.Redraw();  // every square composed again
            view.repaint();
        }
        const char* name = board == 0 ? "wood board" : "plain board";
        std::printf("%s, wood pieces:\n", name);
        Report("  full repaint", view.full);

        // Queen moves of three squares, there and back: nine frames each.
        view.partial.clear();
        for (int i = 0; i < 20; ++i) {
            for (const char* text : {"Qa4", "Qd1"}) {
                chess::GuiMove move = Move(position, text);
                position.MakeMove(move);
                view.ShowMove(move, true);
                // Keep the side to move: the same queen goes back and forth.
                position.whiteToMove = 1;
            }
        }
        Report("  animation step", view.partial);

        view.partial.clear();
        const QRect from = view.SquareRect(chess::MakeSquare(5, 2));  // Nf3
        QTest::mousePress(&view, Qt::LeftButton, {}, from.center());
        for (int i = 0; i < 300; ++i) {
            // Steps of a tenth of a square, as a hand moves a piece.
            QTest::mouseMove(&view, from.center() + QPoint(i % 40, -(i % 30)) * (square / 10));
            QApplication::processEvents();  // the paint the move asked for
        }
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from.center());
        Report("  drag step", view.partial);
    }
    return 0;
}
