/*
 * Carries out the frame's desktop requests by handing each to Qt or to a helper of this folder.
 * Waits run a local event loop, so queued calls may re-enter the frame before they return.
 */
#include "platform/qt_frame_platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "platform/online_host_setting.h"
#include "platform/painted_wait.h"

namespace velmora::platform {

QtFramePlatform::QtFramePlatform(const std::filesystem::path& assetsDirectory)
    : sounds_(assetsDirectory / "sounds") {}

void QtFramePlatform::Wait(int ms) {
    PaintedWait::For(ms);
}

void QtFramePlatform::Beep() {
    QApplication::beep();
}

void QtFramePlatform::PlaySound(const std::string& name) {
    sounds_.Play(name);
}

bool QtFramePlatform::OpenHelp(const std::filesystem::path& page, const std::string& anchor) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(page.string()));
    // The anchor is set apart from the path, so a "#" in a folder name is not taken for the start
    // of the fragment.
    url.setFragment(QString::fromStdString(anchor));
    return QDesktopServices::openUrl(url);
}

std::string QtFramePlatform::OnlineHost() const {
    return StoredOnlineHost();
}

void QtFramePlatform::SetOnlineHost(const std::string& authority) {
    // An invalid address is dropped without notice, and the stored one stays.
    StoreOnlineHost(authority);
}

}  // namespace velmora::platform
