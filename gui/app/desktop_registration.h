#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmora::app {

// The user's data directory of the desktop: $XDG_DATA_HOME when it is an
// absolute path, else the home directory's ".local/share". The inputs are
// those of the environment, passed in so callers and tests choose them.
std::optional<std::filesystem::path> UserDataDirectory(const char* xdgDataHome, const char* home);

// The same from this process's environment.
std::optional<std::filesystem::path> UserDataDirectory();

// The two files that make the desktop open ".pgn" and ".pgi" files with the
// program: a desktop entry and a MIME package.
std::filesystem::path DesktopEntryPath(const std::filesystem::path& dataDirectory);
std::filesystem::path MimePackagePath(const std::filesystem::path& dataDirectory);

// The desktop entry's text; nothing when the path cannot be named in one
// (not absolute, or holding a line break or a NUL).
std::optional<std::string> DesktopEntryText(const std::filesystem::path& executable);
std::string MimePackageText();

struct RegistrationResult {
    bool desktopEntry = false;
    bool mimePackage = false;
};

// Writes both files, each on its own: a failure of one does not stop the
// other, and neither is reported to the user. A file that already holds the
// right text is left alone. Run at every start.
RegistrationResult RegisterFileTypes(const std::filesystem::path& dataDirectory,
                                     const std::filesystem::path& executable);

}  // namespace velmora::app
