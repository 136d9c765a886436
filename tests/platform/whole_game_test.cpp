// A whole game against the engine in the real program, every one of the
// user's moves made with the mouse on the board: a drag, taps, castling and a
// promotion through the promotion dialog, until the game ends with its result
// message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "chess/fen_text.h"
#include "chess/move_list.h"
#include "dialogs/piece_button.h"
#include "dialogs/promotion_dlg.h"
#include "game/game_test_support.h"
#include "platform/velmora_program.h"
#include "support/temp_dir.h"
#include "views/command_ids.h"

namespace velmora::platform {
namespace {

using chess::GuiMove;
using chess::GuiPosition;

chess::Square Sq(const char* name) {
    return chess::MakeSquare(name[0] - 'a', name[1] - '1');
}

// White's choice against the bare king: mate when it can, never stalemate,
// never leave a piece where the king takes it for free, and otherwise leave
// the king as few moves as possible. Queen and rook mate quickly this way.
GuiMove ChooseMove(GuiPosition position) {
    GuiMove best;
    int bestScore = std::numeric_limits<int>::max();
    for (const GuiMove& move : chess::LegalMoves(position)) {
        position.MakeMove(move);
        const std::size_t replies = chess::LegalMoves(position).size();
        int score;
        if (replies == 0) {
            score = position.InCheck() ? -1 : std::numeric_limits<int>::max() - 1;
        } else {
            const bool hanging = position.IsAttacked(chess::Black, move.to) &&
                                 !position.IsAttacked(chess::White, move.to);
            score = static_cast<int>(replies) + (hanging ? 100 : 0);
        }
        position.UnmakeMove(move);
        if (score < bestScore) {
            bestScore = score;
            best = move;
        }
    }
    return best;
}

class WholeGameTest : public ::testing::Test {
  protected:
    WholeGameTest() {
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        std::filesystem::copy_file(std::filesystem::path(VELMORA_ASSETS) / "English.msg",
                                   data / "messages.msg");
    }

    test_support::TempDir home{"velmora-home"};
    test_support::TempDir data{"velmora-data"};
};

TEST_F(WholeGameTest, CastlingAPromotionAndMateWithTheMouseAgainstTheEngine) {
    VelmoraProgram program(
        app::AppPaths{data.path(), VELMORA_ASSETS},
        std::filesystem::path(VELMORA_BINARY_DIR) / "gui" / "platform" / "Velmora");
    ASSERT_TRUE(program.Start({}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(program.Frame()));
    game::ChessGame& game = program.App().Game();
    auto* board = program.Frame()->MainView()->Board();

    // A quick level, and the position pasted from the clipboard as a user would.
    program.Level().levelType = enginecontrol::LevelEasy;
    program.Level().easyDepth = 3;
    QGuiApplication::clipboard()->setText(QStringLiteral("6k1/P7/8/8/8/8/8/4K2R w K - 0 1"));
    program.Frame()->Action(views::ID_EDIT_PASTE)->trigger();
    for (int i = 0; i < 100 && game.position.At(Sq("a7")) != chess::WhitePawn; ++i)
        QTest::qWait(10);
    ASSERT_EQ(game.position.At(Sq("a7")), chess::WhitePawn) << chess::WriteFen(game.position);
    ASSERT_EQ(game.playMode, game::CompHuman);

    // The promotion dialog answers Queen; the result message is read and closed.
    std::u16string resultText;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<dialogs::CPromotionDlg*>(modal)) {
            QTest::mouseClick(dialog->findChild<dialogs::PieceButton*>("Q"), Qt::LeftButton);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            resultText = box->text().toStdU16String();
            box->accept();
        }
    });
    closer.start(20);

    const auto at = [&](chess::Square square) { return board->SquareRect(square).center(); };
    const auto tap = [&](chess::Square from, chess::Square to) {
        QTest::mouseClick(board, Qt::LeftButton, {}, at(from));
        QTest::mouseClick(board, Qt::LeftButton, {}, at(to));
    };
    const auto drag = [&](chess::Square from, chess::Square to) {
        QTest::mousePress(board, Qt::LeftButton, {}, at(from));
        QTest::mouseMove(board, (at(from) + at(to)) / 2);
        QTest::mouseMove(board, at(to));
        QTest::mouseRelease(board, Qt::LeftButton, {}, at(to));
    };
    const auto gameOver = [&] { return game.Current()->endFlags != 0; };
    // After the user's move made `plies`: waits until the engine has answered
    // (White to move again) or the game ended.
    const auto waitForReply = [&](std::size_t plies) {
        for (int i = 0; i < 6000 && !gameOver() &&
                        !(game.position.MovesMade() == plies + 1 && game.position.whiteToMove);
             ++i)
            QTest::qWait(10);
    };

    drag(Sq("e1"), Sq("g1"));  // castling by dragging the king
    ASSERT_EQ(game.position.At(Sq("f1")), chess::WhiteRook) << game::testing::MainLine(game);
    waitForReply(1);          // the user's first move was ply 1
    tap(Sq("a7"), Sq("a8"));  // the promotion, through the dialog
    ASSERT_EQ(game.position.At(Sq("a8")), chess::WhiteQueen) << game::testing::MainLine(game);
    waitForReply(3);

    for (int move = 0; move < 60 && !gameOver(); ++move) {
        const GuiMove choice = ChooseMove(game.position);
        const std::size_t before = game.position.MovesMade();
        if (move % 2) {
            drag(choice.from, choice.to);
        } else {
            tap(choice.from, choice.to);
        }
        ASSERT_EQ(game.position.MovesMade(), before + 1) << game::testing::MainLine(game);
        waitForReply(before + 1);
    }
    for (int i = 0; i < 100 && resultText.empty(); ++i) QTest::qWait(10);

    ASSERT_TRUE(gameOver()) << game::testing::MainLine(game);
    EXPECT_TRUE(game.position.IsMate()) << game::testing::MainLine(game);
    EXPECT_EQ(resultText, program.App().Catalog().Text(app::MessageKey::ResMate));
    const std::string line = game::testing::MainLine(game);
    EXPECT_EQ(line.rfind("O-O ", 0), 0u) << line;
    EXPECT_NE(line.find("a8=Q"), std::string::npos) << line;
    EXPECT_EQ(line.back(), '#') << line;
    closer.stop();
}

}  // namespace
}  // namespace velmora::platform
