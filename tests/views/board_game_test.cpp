// A whole game on the board: the user's moves through the mouse (drags and
// taps, a castling, a promotion through the dialog), the opponent's shown
// animated with the yellow arrow, as the main frame does with the engine's.
#include "board_test_support.h"
#include "chess/move_text.h"
#include "dialogs/piece_button.h"

namespace velmora::views::testing {
namespace {

class BoardGame : public BoardViewTest {};

TEST_F(BoardGame, TheUserPlaysAWholeGameWithTheMouse) {
    config.animationSpeed = 1;
    Open(320);
    // White's moves as the user enters them; Black's as the "engine" answers.
    struct Turn {
        const char* from;
        const char* to;
        bool drag;
        const char* reply;
    };
    const Turn turns[] = {
        {"e2", "e4", true, "d5"},   {"e4", "d5", false, "c6"},   {"d5", "c6", true, "Nf6"},
        {"c6", "b7", false, "Bd7"}, {"b7", "a8", true, "e6"},  // promotes to a knight
        {"g1", "f3", false, "Be7"}, {"f1", "e2", true, "O-O"},   {"e1", "g1", true, "Qc7"},
        {"a8", "c7", false, "Na6"}, {"c7", "a6", true, nullptr},
    };
    int replies = 0;
    chess::GuiMove lastReply;
    path.onMove = [&](const chess::GuiMove& move) {
        position.MakeMove(move);
        view->ShowMove(move, false);
        const char* reply = turns[path.moves.size() - 1].reply;
        if (!reply) return;
        chess::GuiMove answer;
        ASSERT_TRUE(chess::ReadMoveText(position, reply, answer)) << reply;
        position.MakeMove(answer);
        view->ShowMove(answer, true);
        view->DrawArrow(answer.from, answer.to, QColor(CBoardView::kYellow));
        lastReply = answer;
        ++replies;
    };
    for (const Turn& turn : turns) {
        if (std::string_view(turn.to) == "a8") {
            WhenModalOpens([](QWidget* modal) {
                QTest::mouseClick(modal->findChild<dialogs::PieceButton*>("N"), Qt::LeftButton);
            });
        }
        const std::size_t before = path.moves.size();
        if (turn.drag) {
            Drag(turn.from, turn.to);
        } else {
            Click(turn.from);
            Click(turn.to);
        }
        ASSERT_EQ(path.moves.size(), before + 1) << turn.from << "-" << turn.to;
        if (turn.reply) {
            // The answer is on the board with its arrow.
            EXPECT_EQ(Screen().pixel((view->SquareRect(lastReply.from).center() +
                                      view->SquareRect(lastReply.to).center()) /
                                     2),
                      CBoardView::kYellow)
                << turn.reply;
        }
    }
    EXPECT_EQ(replies, 9);
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(path.moves[4].promotion, chess::WhiteKnight);
    EXPECT_EQ(chess::WriteFen(position), "5rk1/p2bbppp/N3pn2/8/8/5N2/PPPPBPPP/RNBQ1RK1 b - - 0 10");
    view->ClearMarks();
    EXPECT_TRUE(SamePicture(Screen(), PlainBoard()));
}

}  // namespace
}  // namespace velmora::views::testing
