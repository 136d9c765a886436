#include "app/data_files.h"

#include <system_error>

#include "app/file_io.h"
#include "app/message_catalog.h"

namespace velmora::app {
namespace {

// Far above any book or message file shipped.
constexpr std::size_t kMaxCopiedFileBytes = 256u << 20;

}  // namespace

bool CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string bytes;
    if (!ReadWholeFile(from, kMaxCopiedFileBytes, bytes)) return false;
    return WriteFileAtomically(to, bytes);
}

bool RefreshEngineBook(const std::filesystem::path& assetsDirectory,
                       const std::filesystem::path& dataDirectory) {
    const std::filesystem::path shipped = assetsDirectory / kBookFileName;
    const std::filesystem::path installed = dataDirectory / kBookFileName;
    std::error_code error;
    const auto shippedTime = std::filesystem::last_write_time(shipped, error);
    if (error) return true;  // nothing shipped, nothing to copy
    const auto installedTime = std::filesystem::last_write_time(installed, error);
    if (!error && installedTime >= shippedTime) return true;
    if (!CopyFileAtomically(shipped, installed)) return false;
    // The copy carries the shipped time, so it counts as current until a
    // newer book is shipped, whatever the clock said when it was copied.
    std::filesystem::last_write_time(installed, shippedTime, error);
    return true;
}

std::filesystem::path InstallTactics(const std::filesystem::path& assetsDirectory,
                                     const std::filesystem::path& dataDirectory) {
    if (dataDirectory.empty()) return {};
    const std::filesystem::path installed = dataDirectory / kTacticsFileName;
    std::error_code error;
    if (std::filesystem::exists(installed, error)) return installed;
    if (!CopyFileAtomically(assetsDirectory / kTacticsFileName, installed)) return {};
    return installed;
}

bool InstallLanguage(const std::filesystem::path& languageFile,
                     const std::filesystem::path& dataDirectory) {
    return CopyFileAtomically(languageFile, dataDirectory / MessageCatalog::kInstalledFileName);
}

}  // namespace velmora::app
