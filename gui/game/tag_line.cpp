/*
 * Recognises PGN tags in one scan from left to right and returns views into the caller's line, so
 * a result is valid only while that text lives. ParseTagAt checks a complete tag, ParseTagLine
 * also checks what follows it, and TagNameOf stops after the name. The scan merely notes a
 * possible escape; TagLine::Value resolves escapes when the text is wanted.
 */
#include "game/tag_line.h"

#include <cstring>

namespace velmora::game {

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
}  // namespace

// "[%clk 0:03:00]" fails because a name must start with a letter, and "[White]" because no blank
// follows the name. The output is set only on success.
bool TagNameOf(std::string_view line, std::string_view& name) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n || line[i] != '[') return false;
    ++i;
    while (i < n && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    if (i == n || !IsLetter(line[i])) return false;
    while (i < n && IsNameChar(line[i])) ++i;
    if (i == n || !IsBlank(line[i])) return false;
    name = line.substr(start, i - start);
    return true;
}

std::string TagLine::Value() const {
    if (!escaped) return std::string(rawValue);
    std::string value;
    value.reserve(rawValue.size());
    for (std::size_t i = 0; i < rawValue.size(); ++i) {
        const char c = rawValue[i];
        // Both characters of a pair are consumed, so the second cannot begin another escape. Three
        // backslashes and an n give two backslashes and an n; a backslash before another character
        // stays.
        if (c == '\\' && i + 1 < rawValue.size() &&
            (rawValue[i + 1] == '"' || rawValue[i + 1] == '\\')) {
            value += rawValue[++i];
            continue;
        }
        value += c;
    }
    return value;
}

bool ParseTagAt(std::string_view line, std::size_t i, TagLine& tag) {
    const std::size_t n = line.size();
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n || line[i] != '[') return false;
    ++i;
    while (i < n && IsBlank(line[i])) ++i;
    const std::size_t nameStart = i;
    if (i == n || !IsLetter(line[i])) return false;
    while (i < n && IsNameChar(line[i])) ++i;
    const std::size_t nameEnd = i;
    if (i == n || !IsBlank(line[i])) return false;
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n || line[i] != '"') return false;
    const std::size_t valueStart = ++i;
    bool escaped = false;
    // Most values hold no backslash: the closing quote is then the first one.
    const auto* quote = static_cast<const char*>(std::memchr(line.data() + i, '"', n - i));
    if (!quote) return false;  // the value never ends: not a tag line
    // A backslash ahead of the first quote means that quote may itself be escaped, so the value is
    // scanned again from its start, stepping over pairs. The flag is also set when the backslash
    // escapes nothing; Value then copies it unchanged.
    if (std::memchr(line.data() + i, '\\', static_cast<std::size_t>(quote - line.data()) - i)) {
        escaped = true;
        for (;;) {
            if (i == n) return false;
            const char c = line[i];
            if (c == '"') break;
            if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                i += 2;
                continue;
            }
            ++i;
        }
    } else {
        i = static_cast<std::size_t>(quote - line.data());
    }
    const std::size_t valueEnd = i++;
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n || line[i] != ']') return false;
    // The tag is filled in only now, so a failed parse leaves the caller's struct as it was.
    tag.name = line.substr(nameStart, nameEnd - nameStart);
    tag.rawValue = line.substr(valueStart, valueEnd - valueStart);
    tag.escaped = escaped;
    tag.end = i + 1;
    return true;
}

bool ParseTagLine(std::string_view line, TagLine& tag) {
    if (!ParseTagAt(line, 0, tag)) return false;
    std::size_t i = tag.end;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // A following "[" is accepted without being parsed; a caller can go on with ParseTagAt from
    // tag.end.
    return i == line.size() || line[i] == '[';
}

}  // namespace velmora::game
