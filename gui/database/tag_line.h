// Recognising a real PGN tag line: "[Name "value"]". A line that merely
// starts with "[" (a wrapped comment such as "[%clk 0:03:00]", or movetext)
// is not one, so it never starts a new game.
#pragma once

#include <string>
#include <string_view>

namespace velmora::database {

struct TagLine {
    std::string_view name;  // as written, e.g. "White"
    std::string value;      // with the string escapes \" and \\ resolved
};

// Parses the first tag of `line` (without its line end). Blanks may stand
// before "[", around the name and after "]"; further tags may follow on the
// same line. False for anything else.
bool ParseTagLine(std::string_view line, TagLine& tag);

// True for a name equal to `wanted` without regard to ASCII case.
bool TagNameIs(std::string_view name, std::string_view wanted);

}  // namespace velmora::database
