// bench-notation-layout: how long the notation view takes to lay out a very
// long annotated game: 1,000 moves (2,000 plies) with 5,000 two-move
// variations. It times the display text's build, the checksum the view
// computes on every paint, and the word wrap (first with the token widths
// unmeasured, then as on every later layout), each the median of the runs.
//
//   bench-notation-layout [RUNS]   (default 20; offscreen unless DISPLAY is set)
#include <QApplication>
#include <QFont>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "chess/move_text.h"
#include "game/chess_game.h"
#include "game/notation_text.h"
#include "views/notation_layout.h"
#include "views/notation_view.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmora::game::ChessGame;

void Play(ChessGame& game, const char* san) {
    velmora::chess::GuiMove move;
    if (!velmora::chess::ReadMoveText(game.position, san, move)) {
        std::fprintf(stderr, "illegal move %s\n", san);
        std::exit(1);
    }
    game.PlayMove(move, false);
}

// Knights out and back (the main line), and at every ply two or three other
// first moves, each with a reply.
void BuildLargeGame(ChessGame& game, int plies, int variations) {
    const char* mainLine[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    const char* whiteOthers[3] = {"a3", "h3", "Nc3"};
    const char* blackOthers[3] = {"a6", "h6", "Nc6"};
    int made = 0;
    for (int ply = 0; ply < plies; ++ply) {
        const bool white = ply % 2 == 0;
        Play(game, mainLine[ply % 4]);
        game.StepBack(false);
        // Three at the first plies, two at the rest, `variations` in all.
        const int here = ply < variations - 2 * plies ? 3 : std::min(2, variations - made);
        for (int k = 0; k < here; ++k) {
            Play(game, white ? whiteOthers[k] : blackOthers[k]);
            Play(game, white ? "a6" : "a3");
            game.StepBack(false);
            game.StepBack(false);
            ++made;
        }
        game.StepForward();
    }
    std::printf("game: %d plies, %d variations\n", plies, made);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ChessGame game;
    BuildLargeGame(game, 2000, 5000);

    std::vector<double> build, checksum, coldLayout, warmLayout;
    std::size_t length = 0;
    int lines = 0;
    for (int run = 0; run < runs; ++run) {
        game.tree.InvalidateText();
        auto start = Clock::now();
        const std::u16string& text = velmora::game::BuildMoveText(game.tree);
        build.push_back(Ms(Clock::now() - start));
        length = text.size();

        start = Clock::now();
        volatile std::uint32_t sum = velmora::views::CNotationView::Checksum(text, 12345, false);
        (void)sum;
        checksum.push_back(Ms(Clock::now() - start));

        const QString shown = QString::fromStdU16String(text);
        const QFont font = QApplication::font();
        velmora::views::NotationLayout cold;
        start = Clock::now();
        cold.Run(shown, 300, font);
        coldLayout.push_back(Ms(Clock::now() - start));
        start = Clock::now();
        cold.Run(shown, 300, font);
        warmLayout.push_back(Ms(Clock::now() - start));
        lines = cold.LineCount();
    }
    std::printf("text: %zu characters, %d lines at 300 px\n", length, lines);
    std::printf("build display text: %.2f ms\n", Median(build));
    std::printf("checksum:           %.2f ms\n", Median(checksum));
    std::printf("layout, first:      %.2f ms\n", Median(coldLayout));
    std::printf("layout, again:      %.2f ms\n", Median(warmLayout));
    return 0;
}
