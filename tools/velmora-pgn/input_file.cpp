// Opening input files with messages a user can act on.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "commands.h"

namespace velmora::pgntool {

// Opens files for binary reading and leaves closing to the caller, with one variant that returns
// the reason and one that prints it.
std::FILE* OpenInput(const std::string& path, std::string& reason) {
    std::error_code ec;
    // On Linux fopen can open a directory for reading, and only later reads fail.
    if (std::filesystem::is_directory(path, ec)) {
        reason = "is a directory";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) reason = std::strerror(errno);
    return file;
}

std::FILE* OpenInputOrComplain(const std::string& path) {
    std::string reason;
    std::FILE* file = OpenInput(path, reason);
    if (!file) std::cerr << "velmora-pgn: cannot open " << path << ": " << reason << "\n";
    return file;
}

}  // namespace velmora::pgntool
