/*
 * Settles the two folders the program works from. A data directory given by the caller wins over
 * the desktop's location, while the assets are found by probing two places relative to the
 * program.
 */
#include "platform/app_directories.h"

#include <QStandardPaths>
#include <system_error>

namespace velmora::platform {

std::filesystem::path DataDirectory(const std::optional<std::filesystem::path>& given) {
    if (given) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(*given, error);
        // A relative path is resolved against the working directory of this moment; if that fails,
        // the path is used as given.
        return error ? *given : absolute;
    }
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(base.toStdString()) / "velmora";
}

std::optional<std::filesystem::path> AssetsDirectory(const std::filesystem::path& programFolder) {
    for (const std::filesystem::path& candidate :
         {programFolder / "assets", programFolder / ".." / "share" / "velmora"}) {
        std::error_code error;
        // One language file marks a folder as the assets. The error_code form does not throw, so
        // an unreadable candidate just counts as no match and the next is tried.
        if (std::filesystem::is_regular_file(candidate / "English.msg", error))
            return std::filesystem::weakly_canonical(candidate, error);
    }
    return std::nullopt;
}

}  // namespace velmora::platform
