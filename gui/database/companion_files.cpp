/*
 * Derives the companion names purely from the path text, without touching the disk. The extension
 * test guards each of them, so a path that fails it yields no name at all.
 */
#include "database/companion_files.h"

namespace velmora::database {

namespace {
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the last character changes, so the case of the rest survives: "a.PGN" with 'i' gives
// "a.PGi". `tail` is appended after that.
std::optional<std::string> WithLastChar(std::string_view path, char last, std::string_view tail) {
    if (!HasPgnExtension(path)) return std::nullopt;
    std::string name(path);
    name.back() = last;
    name += tail;
    return name;
}
}  // namespace

bool HasPgnExtension(std::string_view path) {
    // A bare ".pgn" is a hidden file's name, not a name with the extension.
    if (path.size() < 5) return false;
    const std::string_view ext = path.substr(path.size() - 4);
    // "games/.pgn" is long enough but has an empty base name, so it is refused as well.
    if (path[path.size() - 5] == '/') return false;
    return ext[0] == '.' && Lower(ext[1]) == 'p' && Lower(ext[2]) == 'g' && Lower(ext[3]) == 'n';
}

std::optional<std::string> IndexPathFor(std::string_view path) {
    return WithLastChar(path, 'i', "");
}

std::optional<std::string> QueuePathFor(std::string_view path) {
    return WithLastChar(path, 'r', "");
}

std::optional<std::string> RewriteTempPathFor(std::string_view path) {
    if (!HasPgnExtension(path)) return std::nullopt;
    return std::string(path) + "$$$";
}

std::optional<std::string> IndexTempPathFor(std::string_view path) {
    return WithLastChar(path, 'i', "$$$");
}

std::optional<std::string> QueueTempPathFor(std::string_view path) {
    return WithLastChar(path, 'r', "$$$");
}

}  // namespace velmora::database
