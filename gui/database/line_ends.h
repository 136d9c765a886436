// Line ends as they stand in a file. Games copied from a database keep their
// bytes; a game written into an existing file takes that file's own line end,
// and a new file gets CR LF.
#pragma once

#include <string>
#include <string_view>

namespace velmora::database {

// The line end of the first line of `bytes` that has one ("\r\n", "\n" or
// "\r"), or `fallback` when there is none.
std::string_view DetectLineEnd(std::string_view bytes, std::string_view fallback = "\r\n");

// Text whose lines end in "\n" (or "\r\n") with every line end made `lineEnd`.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd);

// True when `bytes` ends with a line end (or is empty).
bool EndsWithLineEnd(std::string_view bytes);

}  // namespace velmora::database
