/*
 * Recognises a PGN tag line by moving one index from left to right through bracket, name, quoted
 * value and closing bracket. `tag` is written only after the whole line has passed, so a false
 * return leaves it unchanged.
 */
#include "database/tag_line.h"

namespace velmora::database {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsNameChar(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool TagNameIs(std::string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (Lower(name[i]) != Lower(wanted[i])) return false;
    return true;
}

bool ParseTagLine(std::string_view line, TagLine& tag) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n || line[i] != '[') return false;
    ++i;
    while (i < n && IsBlank(line[i])) ++i;
    const std::size_t nameStart = i;
    if (i == n || !IsLetter(line[i])) return false;
    while (i < n && IsNameChar(line[i])) ++i;
    const std::size_t nameEnd = i;
    // At least one blank must part name and value: [White"x"] is refused.
    if (i == n || !IsBlank(line[i])) return false;
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n || line[i] != '"') return false;
    ++i;
    std::string value;
    for (;;) {
        if (i == n) return false;  // the value never ends: not a tag line
        const char c = line[i++];
        if (c == '"') break;
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
            value += line[i++];
            continue;
        }
        value += c;
    }
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n || line[i] != ']') return false;
    ++i;
    while (i < n && IsBlank(line[i])) ++i;
    // A further tag may follow on the line, but only its bracket is looked at and only the first
    // tag is returned. Any other text after the closing bracket means this is not a tag line.
    if (i != n && line[i] != '[') return false;
    tag.name = line.substr(nameStart, nameEnd - nameStart);
    tag.value = std::move(value);
    return true;
}

}  // namespace velmora::database
