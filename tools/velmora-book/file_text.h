// Reading a whole input file without exceptions, saying why it cannot be
// read: a directory, a missing or unreadable file, a read error.
#pragma once

#include <filesystem>
#include <string>

namespace velmora::book {

// The bytes of a regular file; false with `why` set ("is a directory",
// "No such file or directory", ...) otherwise.
bool ReadFileText(const std::filesystem::path& path, std::string& text, std::string& why);

}  // namespace velmora::book
