#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::app {

// Writes the bytes to a temporary file beside the target, flushes it to disk
// and renames it over the target, so a failed or interrupted write leaves the
// old file as it was. False, and the target untouched, on any failure.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// The file's bytes when it can be read whole and holds at most maxBytes;
// false otherwise.
bool ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes);

}  // namespace velmora::app
