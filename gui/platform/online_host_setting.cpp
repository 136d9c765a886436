/*
 * Keeps the service address in the desktop settings, passing it through the same parser on writing
 * and on reading. The default QSettings constructor takes its place from the application's
 * organisation and name, so these must be set before either call.
 */
#include "platform/online_host_setting.h"

#include <QSettings>

#include "online/service_host.h"

namespace velmora::platform {

std::string StoredOnlineHost() {
    const QSettings settings;
    const std::string text =
        settings.value(QString::fromLatin1(kOnlineHostKey)).toString().toStdString();
    const auto host = online::ParseServiceHost(text);
    // A missing key gives empty text, which takes the same path through the parser as an edited
    // entry.
    return (host ? *host : online::DefaultServiceHost()).Authority();
}

bool StoreOnlineHost(std::string_view text) {
    const auto host = online::ParseServiceHost(text);
    if (!host) return false;
    QSettings settings;
    settings.setValue(QString::fromLatin1(kOnlineHostKey),
                      QString::fromStdString(host->Authority()));
    return true;
}

}  // namespace velmora::platform
