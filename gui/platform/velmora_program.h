// The program put together: the application object and its models, the
// engine, the dialogs, the desktop services and the main frame. main.cpp
// makes one; the whole-program test and the benchmarks make theirs the same
// way. It is also the application's shell: what the start-up and close
// sequences ask of windows, engine and desktop goes through here.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "app/app_shell.h"
#include "app/chess_app.h"
#include "dialogs/qt_dialog_service.h"
#include "enginecontrol/engine_controller.h"
#include "enginecontrol/engine_host.h"
#include "enginecontrol/game_clock.h"
#include "enginecontrol/game_clock_link.h"
#include "enginecontrol/level.h"
#include "platform/controller_frame_engine.h"
#include "platform/qt_frame_platform.h"
#include "platform/qt_gui_wait.h"
#include "platform/signal_closer.h"
#include "views/board_art.h"
#include "views/frame_context.h"
#include "views/main_frame.h"

namespace velmora::platform {

class VelmoraProgram : public app::AppShell {
  public:
    // `executable` is the program file (the desktop entry runs it).
    VelmoraProgram(app::AppPaths paths, std::filesystem::path executable);
    ~VelmoraProgram() override;
    VelmoraProgram(const VelmoraProgram&) = delete;
    VelmoraProgram& operator=(const VelmoraProgram&) = delete;

    // The start-up; false when the program is to end.
    bool Start(const app::CommandLine& commandLine);

    app::CChessApp& App() { return app_; }
    views::CMainFrame* Frame() const { return frame_.get(); }
    dialogs::QtDialogService& Dialogs() { return dialogs_; }
    const views::FrameEngine& Engine() const { return engine_; }
    enginecontrol::CLevel& Level() { return level_; }

    // AppShell
    bool InitNetwork() override;
    void RegisterFileTypes() override;
    int ChooseLanguage(const app::LanguageChoice& choice) override;
    void ShowMessage(std::u16string_view text) override;
    bool CreateMainFrame() override;
    void PostLoadGame() override;
    void ShowMainWindow() override;
    void RaiseGuiPriority() override;
    int StartEngine() override;
    void SendEngineParameters() override;
    void StopEngine() override;
    void ShutdownEngine() override;
    void SetClockUsedMs(std::int32_t whiteMs, std::int32_t blackMs) override;
    std::int32_t ClockUsedMs(chess::Colour side) override;
    std::uint32_t TickCount() override;

  private:
    // What the engine controller and the clock ask of the windows. The
    // engine's worker posts through it, so the frame it reaches is atomic.
    class EngineHost final : public enginecontrol::EngineControllerHost,
                             public enginecontrol::ClockDisplay {
      public:
        explicit EngineHost(VelmoraProgram& program) : program_(program) {}
        void PostEngineMove(const chess::GuiMove& move, std::uint32_t requestNumber) override;
        void EngineStarted() override;
        void ShowMessage(std::string_view key) override;
        void Beep() override;
        void ClockChanged() override;

        std::atomic<views::CMainFrame*> frame{nullptr};

      private:
        VelmoraProgram& program_;
    };

    void Close();

    std::filesystem::path executable_;
    app::CChessApp app_;
    views::BoardArt boardArt_;
    dialogs::QtDialogService dialogs_;
    QtFramePlatform platform_;
    enginecontrol::CLevel level_;
    enginecontrol::GameClock clock_;
    EngineHost host_;
    enginecontrol::GameClockLink clockLink_;
    QtGuiWait guiWait_;
    enginecontrol::EngineController controller_;
    ControllerFrameEngine engine_;
    GameClockReadout clockReadout_;
    std::unique_ptr<views::FrameContext> context_;
    std::unique_ptr<views::CMainFrame> frame_;
    std::unique_ptr<SignalCloser> signals_;
    bool networkStarted_ = false;
};

}  // namespace velmora::platform
