// A main frame on the offscreen platform over real models and the doubles,
// driven by real key and mouse events.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QToolBar>
#include <memory>

#include "app/app_config.h"
#include "app/message_catalog.h"
#include "database/game_database.h"
#include "game/chess_game.h"
#include "game/game_test_support.h"
#include "support/temp_dir.h"
#include "views/command_ids.h"
#include "views/frame_context.h"
#include "views/frame_doubles.h"
#include "views/main_frame.h"

namespace velmora::views::testing {

class FrameFixture : public ::testing::Test {
  protected:
    FrameFixture() : config(dir.path()) {
        catalog.Load(std::filesystem::path(VELMORA_ASSETS) / "English.msg");
        context = std::make_unique<FrameContext>(
            FrameContext{config, catalog, game, database, engine, dialogs, platform, art, nullptr,
                         std::filesystem::path(VELMORA_ASSETS), [this] { ++closeSequences; }, {}});
        frame = std::make_unique<CMainFrame>(*context);
        frame->resize(480, 820);
        frame->ShowAndLayout();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    ~FrameFixture() override {
        frame.reset();
        Settle();
    }

    // Lets every posted message run.
    void Settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    BoardViewType* Board() const { return frame->MainView()->Board(); }
    void ClickSquare(chess::Square square) {
        QTest::mouseClick(Board(), Qt::LeftButton, {}, Board()->SquareRect(square).center());
    }
    // A move by the user: a click on the piece, a click on its square.
    void UserMove(chess::Square from, chess::Square to) {
        ClickSquare(from);
        ClickSquare(to);
        Settle();
    }
    void Key(int key) {
        QTest::keyClick(frame->MainView(), static_cast<Qt::Key>(key));
        Settle();
    }
    void ClickTool(int id) {
        QWidget* button = frame->ToolBar()->widgetForAction(frame->Action(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    // A menu item, chosen once the menu has shown its current states.
    void Trigger(int id) {
        frame->UpdateCommandStates();
        frame->Action(id)->trigger();
        Settle();
    }
    chess::GuiMove Move(const std::string& san) { return game::testing::Move(game, san); }
    // The engine's move for a fresh request arrives as its worker posts it.
    void EngineMove(const std::string& san, std::int32_t score = kNoEngineScore) {
        engine.snapshot.lastScore = score;
        engine.state = kEngineThinking;
        ++engine.request;
        engine.answered = false;
        frame->PostEngineMove(Move(san), engine.request);
        Settle();
    }
    // The computer's yellow arrow lies on the line between the two squares.
    bool ArrowBetween(chess::Square from, chess::Square to) {
        const QImage image = Board()->grab().toImage();
        const QPoint middle =
            (Board()->SquareRect(from).center() + Board()->SquareRect(to).center()) / 2;
        return image.pixelColor(middle) == CMainFrame::kComputerMoveArrow;
    }
    std::string MainLine() const { return game::testing::MainLine(game); }
    std::string CurrentSan() const { return game.Current()->sanEnglish; }

    test_support::TempDir dir{"velmora-frame"};
    app::AppConfig config;
    app::MessageCatalog catalog;
    game::ChessGame game;
    database::GameDatabase database;
    FakeEngine engine;
    ScriptedDialogs dialogs;
    RecordingPlatform platform;
    BoardArt art{QStringLiteral(VELMORA_ASSETS)};
    int closeSequences = 0;
    std::unique_ptr<FrameContext> context;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace velmora::views::testing
