// The three-letter check code sent ahead of a search filter, so the service
// can tell a request of the program from a mangled or hand-made one.
#pragma once

#include <string>
#include <string_view>

namespace velmora::online {

// Three lower-case letters over the 16-bit characters of the filter text
// (the constants are in online_protocol.h).
std::string RequestCheckCode(std::u16string_view filterText);

}  // namespace velmora::online
