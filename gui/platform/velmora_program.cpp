#include "platform/velmora_program.h"

#include <QSettings>
#include <chrono>

#ifdef VELMORA_HAVE_CURL
#include <curl/curl.h>
#endif

#include "app/desktop_registration.h"
#include "views/command_ids.h"

namespace velmora::platform {
namespace {

const char* const kGeometryKey = "mainWindow/geometry";

}  // namespace

VelmoraProgram::VelmoraProgram(app::AppPaths paths, std::filesystem::path executable)
    : executable_(std::move(executable)),
      app_(paths, *this),
      boardArt_(QString::fromStdString(paths.assetsDirectory.string())),
      dialogs_(app_.Catalog(), app_.Config(), boardArt_, paths.assetsDirectory),
      platform_(paths.assetsDirectory) {}

VelmoraProgram::~VelmoraProgram() {
    signals_.reset();
    frame_.reset();
#ifdef VELMORA_HAVE_CURL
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
    context_ = std::make_unique<views::FrameContext>(views::FrameContext{
        app_.Config(), app_.Catalog(), app_.Game(), app_.CurrentDatabase(), engine_, dialogs_,
        platform_, boardArt_, &engine_, app_.Paths().assetsDirectory, [this] { Close(); }});
    frame_ = std::make_unique<views::CMainFrame>(*context_);
    const std::filesystem::path icon = app_.Paths().assetsDirectory / "icons" / "velmora.png";
    frame_->setWindowIcon(QIcon(QString::fromStdString(icon.string())));
    dialogs_.SetParent(frame_.get());
    signals_ = std::make_unique<SignalCloser>([this] {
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
    if (geometry.isEmpty() || !frame_->restoreGeometry(geometry)) frame_->resize(900, 640);
    frame_->ShowAndLayout();
}

void VelmoraProgram::RaiseGuiPriority() {
    // The engine's worker lowers its own priority below this thread's when
    // it starts; raising this thread instead would need privileges.
}

int VelmoraProgram::StartEngine() {
    return 0;
}

void VelmoraProgram::SendEngineParameters() {
    engine_.SendParameters();
}

void VelmoraProgram::StopEngine() {
    engine_.Stop();
}

void VelmoraProgram::ShutdownEngine() {}

void VelmoraProgram::SetClockUsedMs(std::int32_t, std::int32_t) {}

std::int32_t VelmoraProgram::ClockUsedMs(chess::Colour side) {
    return static_cast<std::int32_t>(engine_.UsedMs(side == chess::White ? 1 : 0));
}

std::uint32_t VelmoraProgram::TickCount() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void VelmoraProgram::Close() {
    QSettings settings;
    settings.setValue(QString::fromLatin1(kGeometryKey), frame_->saveGeometry());
    app_.CloseSequence();
}

}  // namespace velmora::platform
