// The commands of velmora-pgn. Each command lives in a file of its own and
// is listed once in the dispatcher's table (main.cpp).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmora::pgntool {

// Exit status of every command.
inline constexpr int ExitOk = 0;
inline constexpr int ExitProblems = 1;  // a game had errors or a file could not be read
inline constexpr int ExitUsage = 2;

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* synopsis;  // arguments, for the usage text
    const char* summary;
    int (*run)(const Arguments& args);
    std::size_t minArgs;
    std::size_t maxArgs;  // 0 = no limit
};

int RunCheck(const Arguments& args);
int RunConvert(const Arguments& args);
int RunFen(const Arguments& args);
int RunPerft(const Arguments& args);

// Opens a file for binary reading; on failure `reason` says why.
std::FILE* OpenInput(const std::string& path, std::string& reason);
// The same, printing "velmora-pgn: cannot open FILE: reason" on failure.
std::FILE* OpenInputOrComplain(const std::string& path);

}  // namespace velmora::pgntool
