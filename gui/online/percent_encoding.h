// Percent-encoding of the variable parts of a request URL: every byte
// outside the unreserved characters (A-Z a-z 0-9 - . _ ~) becomes "%XX", so
// no text a user typed can end the query, start a fragment or change the
// path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::online {

// Upper-case hex digits, as the URL standard recommends.
std::string PercentEncode(std::string_view bytes);

// "%XX" (either case) back to its byte; every other byte stands for itself.
// Nothing for a "%" not followed by two hex digits. "+" is not a blank here.
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace velmora::online
