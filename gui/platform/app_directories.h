// Where the program's files are on this desktop: the user's data directory
// (or the one --data-dir names) and the read-only assets shipped with the
// program, found relative to the program itself.
#pragma once

#include <filesystem>
#include <optional>

namespace velmora::platform {

// The given directory, else the desktop's data location + "velmora"
// (normally ~/.local/share/velmora).
std::filesystem::path DataDirectory(const std::optional<std::filesystem::path>& given);

// "assets" beside the program (the build tree), else "../share/velmora" from
// the program's folder (an installed copy); nothing when neither holds the
// language files.
std::optional<std::filesystem::path> AssetsDirectory(const std::filesystem::path& programFolder);

}  // namespace velmora::platform
