// Recognising a real PGN tag line: "[Name "value"]". A line that merely
// starts with "[" (a wrapped comment such as "[%clk 0:03:00]", or movetext)
// is not one, so it never starts a new game.
#pragma once

#include <string>
#include <string_view>

namespace velmora::game {

struct TagLine {
    std::string_view name;      // as written, e.g. "White"
    std::string_view rawValue;  // between the quotes, escapes not yet resolved
    bool escaped = false;       // rawValue holds \" or \\ ...
    std::size_t end = 0;        // position in the line just after "]"

    // The value with the string escapes \" and \\ resolved.
    std::string Value() const;
};

// Parses the tag that starts at `from` (blanks before "[" allowed). False
// unless it is "[" Name blanks "\"" value "\"" "]", blanks allowed around.
bool ParseTagAt(std::string_view line, std::size_t from, TagLine& tag);

// Parses the first tag of `line` (without its line end); only blanks or
// further tags may follow it. False for anything else.
bool ParseTagLine(std::string_view line, TagLine& tag);

// The name of a line that begins like a tag ("[" Name blank); false for any
// other line. The rest of the line is not looked at.
bool TagNameOf(std::string_view line, std::string_view& name);

// True for a name equal to `wanted` without regard to ASCII case.
inline bool TagNameIs(std::string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        char w = wanted[i];
        if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
        if (c != w) return false;
    }
    return true;
}

}  // namespace velmora::game
