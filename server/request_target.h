// The two requests of the online service read from a request target (path
// and query as sent), with everything checked that can be checked before a
// store is asked: the path, the fixed parts of the query, the check code,
// the percent-encoding, the lengths.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace velmora::server {

struct SearchRequest {
    std::string filter;  // UTF-8, the check code verified
};

struct TreeRequest {
    bool whiteToMove = true;
    std::string positionText;  // decoded; not yet checked as a position
};

struct BadRequest {
    int status = 400;  // 404 for an unknown path
    std::string reason;
};

using Request = std::variant<SearchRequest, TreeRequest, BadRequest>;

inline constexpr std::size_t MaxTargetLength = 8192;

// Reads "/scripts/server.dll?ldapsearchpocket?<code><filter>@@@" and
// "/velmora/chessext.dll?readtree?<0|1><position text>". The second "?" may
// also come as "%3F". The filter's bytes are read as UTF-8, or as
// Windows-1252 when they are not valid UTF-8 (a client that sent 8-bit
// text); the check code is verified over the text as 16-bit characters.
Request ParseRequestTarget(std::string_view target);

}  // namespace velmora::server
