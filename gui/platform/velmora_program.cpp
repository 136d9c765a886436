/*
 * Joins the application object to the windows, the engine controller and the clock. Start runs the
 * application's start-up, which calls back into the shell methods here to make the frame, show it
 * and start the engine. Engine and clock events go the other way, through EngineHost, whose atomic
 * frame pointer is null while there is no window. Construction and teardown order matter, because
 * the parts hold references and raw pointers to one another.
 */
#include "platform/velmora_program.h"

#include <QApplication>
#include <QSettings>
#include <algorithm>
#include <chrono>
#include <climits>

#ifdef VELMORA_HAVE_CURL
#include <curl/curl.h>
#endif

#include "app/desktop_registration.h"
#include "views/command_ids.h"

namespace velmora::platform {
namespace {

const char* const kGeometryKey = "mainWindow/geometry";

}  // namespace

// Members are built in the order the header declares them, not by this list. The level, clock and
// host must therefore stay declared before the controller that is given them, and the controller
// before the engine adapter.
VelmoraProgram::VelmoraProgram(app::AppPaths paths, std::filesystem::path executable)
    : executable_(std::move(executable)),
      app_(paths, *this),
      boardArt_(QString::fromStdString(paths.assetsDirectory.string())),
      dialogs_(app_.Catalog(), app_.Config(), boardArt_, paths.assetsDirectory),
      platform_(paths.assetsDirectory),
      host_(*this),
      clockLink_(clock_, app_.Game(), &host_),
      controller_(app_.Game(), level_, clock_, app_.Config(), host_, {.guiWait = &guiWait_}),
      engine_(controller_, level_),
      clockReadout_(clock_, level_, app_.Game(), app_.Catalog()) {
    // The level is kept in the settings file, the clock follows the game.
    app_.Config().AttachLevelRecord(&level_);
    // The game keeps a raw pointer to a member that dies before app_ does, so the destructor takes
    // it back.
    app_.Game().services.clock = &clockLink_;
}

VelmoraProgram::~VelmoraProgram() {
    // No post may reach a frame that is gone: the worker ends first.
    controller_.ShutDown();
    // Later host calls find no frame and drop their work or fall back to the dialogs. The signal
    // closer goes next because its callback uses frame_, then the frame itself while its context
    // still exists.
    host_.frame = nullptr;
    signals_.reset();
    frame_.reset();
    app_.Game().services.clock = nullptr;
    app_.Config().AttachLevelRecord(nullptr);
#ifdef VELMORA_HAVE_CURL
    // Balances a successful curl_global_init; after a failed or skipped one there is nothing to
    // undo.
    if (networkStarted_) curl_global_cleanup();
#endif
}

bool VelmoraProgram::Start(const app::CommandLine& commandLine) {
    return app_.InitInstance(commandLine);
}

bool VelmoraProgram::InitNetwork() {
#ifdef VELMORA_HAVE_CURL
    networkStarted_ = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return networkStarted_;
#else
    return true;
#endif
}

void VelmoraProgram::RegisterFileTypes() {
    if (const auto userData = app::UserDataDirectory())
        app::RegisterFileTypes(*userData, executable_);
}

int VelmoraProgram::ChooseLanguage(const app::LanguageChoice& choice) {
    return dialogs_.ChooseLanguage(choice);
}

void VelmoraProgram::ShowMessage(std::u16string_view text) {
    dialogs_.ShowMessage(text);
}

bool VelmoraProgram::CreateMainFrame() {
    // The context must outlive the frame built on it, and is declared before frame_ for that
    // reason. Its close callback leads to Close() below.
    context_ = std::make_unique<views::FrameContext>(views::FrameContext{
        app_.Config(), app_.Catalog(), app_.Game(), app_.CurrentDatabase(), engine_, dialogs_,
        platform_, boardArt_, &clockReadout_, app_.Paths().assetsDirectory, [this] { Close(); },
        app_.Paths().dataDirectory});
    frame_ = std::make_unique<views::CMainFrame>(*context_);
    // From here on the host's messages and engine moves reach the window; until now messages went
    // straight to the dialogs.
    host_.frame = frame_.get();
    const std::filesystem::path icon = app_.Paths().assetsDirectory / "icons" / "velmora.png";
    frame_->setWindowIcon(QIcon(QString::fromStdString(icon.string())));
    dialogs_.SetParent(frame_.get());
    signals_ = std::make_unique<SignalCloser>([this] {
        // An open dialog is cancelled first; the frame then closes as soon
        // as the command that opened it has returned.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        if (frame_) frame_->close();
    });
    return true;
}

void VelmoraProgram::PostLoadGame() {
    frame_->PostCommand(views::ID_FILE_LOAD_GAME);
}

void VelmoraProgram::ShowMainWindow() {
    QSettings settings;
    const QByteArray geometry = settings.value(QString::fromLatin1(kGeometryKey)).toByteArray();
    // No geometry is stored on a first run, and restoreGeometry refuses data it cannot use; both
    // cases get 900 by 640.
    if (geometry.isEmpty() || !frame_->restoreGeometry(geometry)) frame_->resize(900, 640);
    frame_->ShowAndLayout();
}

void VelmoraProgram::RaiseGuiPriority() {
    // The engine's worker lowers its own priority below this thread's when
    // it starts; raising this thread instead would need privileges.
}

int VelmoraProgram::StartEngine() {
    return controller_.Start(app_.Paths().dataDirectory);
}

void VelmoraProgram::SendEngineParameters() {
    controller_.SendParameters();
}

void VelmoraProgram::StopEngine() {
    controller_.Stop();
}

void VelmoraProgram::ShutdownEngine() {
    controller_.ShutDown();
}

void VelmoraProgram::SetClockUsedMs(std::int32_t whiteMs, std::int32_t blackMs) {
    // Negative times become 0 before the cast; -1 would otherwise turn into 4294967295 ms.
    clock_.SetUsedMs(static_cast<std::uint32_t>(std::max(whiteMs, 0)),
                     static_cast<std::uint32_t>(std::max(blackMs, 0)));
}

std::int32_t VelmoraProgram::ClockUsedMs(chess::Colour side) {
    const std::uint32_t used =
        clock_.UsedMs(side == chess::White ? enginecontrol::WhiteSide : enginecontrol::BlackSide);
    // Times above 2147483647 ms are capped there, since the cast would make them negative.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(used, INT32_MAX));
}

std::uint32_t VelmoraProgram::TickCount() {
    // Keeps the low 32 bits of a steady millisecond count, which wraps after about 49.7 days. The
    // starting point is arbitrary, so what counts is the unsigned difference of two readings,
    // which stays right across one wrap.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void VelmoraProgram::EngineHost::PostEngineMove(const chess::GuiMove& move,
                                                std::uint32_t requestNumber) {
    // Loads the pointer once, so the test and the call see the same value even if another thread
    // clears it in between. Without a frame the move is dropped.
    if (views::CMainFrame* frame = this->frame.load()) frame->PostEngineMove(move, requestNumber);
}

void VelmoraProgram::EngineHost::EngineStarted() {
    program_.platform_.PlaySound("intro");
}

void VelmoraProgram::EngineHost::ShowMessage(std::string_view key) {
    if (views::CMainFrame* frame = this->frame.load()) {
        // The frame takes the key itself; the dialogs need the catalogue's text, so without a
        // frame an unknown key shows nothing.
        frame->ShowMessage(key);
    } else if (const auto found = app::FindMessageKey(key)) {
        program_.dialogs_.ShowMessage(program_.app_.Catalog().Text(*found));
    }
}

void VelmoraProgram::EngineHost::Beep() {
    program_.platform_.Beep();
}

void VelmoraProgram::EngineHost::ClockChanged() {
    if (views::CMainFrame* frame = this->frame.load()) frame->MainView()->Clock()->update();
}

void VelmoraProgram::Close() {
    QSettings settings;
    // The geometry is stored before the close sequence runs, while the frame is still there to be
    // asked.
    settings.setValue(QString::fromLatin1(kGeometryKey), frame_->saveGeometry());
    app_.CloseSequence();
}

}  // namespace velmora::platform
