/*
 * Reads a file's bytes unchanged into a string once the path is known to name a regular file, and
 * turns a failure into a short reason for the caller to print.
 */
#include "file_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora::book {

bool ReadFileText(const std::filesystem::path& path, std::string& text, std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        why = "is a directory";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = "is not a regular file";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    text.clear();
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        why = "read error";
        return false;
    }
    return true;
}

}  // namespace velmora::book
