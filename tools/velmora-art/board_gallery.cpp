// velmora-board-gallery OUT_DIR [SQUARE ...]
// Draws a position with every piece set on every board through the board
// window itself, one PNG each (set-board-square.png), for looking at the art
// as it appears in the program. Squares default to 20 and 100 pixels.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdio>

#include "app/app_config.h"
#include "chess/fen_text.h"
#include "views/board_art.h"
#include "views/board_wnd.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora-board-gallery OUT_DIR [SQUARE ...]\n");
        return 2;
    }
    QDir out(args.first());
    if (!out.mkpath(".")) return 1;
    QList<int> squares;
    for (const QString& arg : args.mid(1)) squares.append(arg.toInt());
    if (squares.isEmpty()) squares = {20, 100};

    velmora::views::BoardArt art(VELMORA_ASSETS);
    velmora::app::AppConfig config(QDir::tempPath().toStdString());
    // A middle game: every kind of piece of both colours, on both square colours.
    velmora::chess::GuiPosition position;
    velmora::chess::ReadFen(position,
                            "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8");
    const char* sets[] = {"wood", "metal", "black", "brown"};
    const char* boards[] = {"wood", "marble", "blue", "brown", "gray", "green", "red"};
    for (int set = 0; set < 4; ++set) {
        for (int board = 0; board < 7; ++board) {
            config.pieceSet.SetIndex(set);
            config.boardTheme.SetIndex(board);
            for (int square : squares) {
                velmora::views::CBoardWnd window(&position, config, art);
                window.resize(8 * square, 8 * square);
                const QString name =
                    QString("%1-%2-%3.png").arg(sets[set], boards[board]).arg(square);
                if (!window.grab().save(out.filePath(name))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                    return 1;
                }
            }
        }
    }
    return 0;
}
