// The request URLs of the online service (see online_protocol.h).
#pragma once

#include <string>
#include <string_view>

#include "online/service_host.h"

namespace velmora::online {

// "/scripts/server.dll?ldapsearchpocket?" + check code + the filter text
// (UTF-8, percent-encoded) + "@@@". An empty filter gives nothing between
// the check code and "@@@".
std::string SearchRequestTarget(std::u16string_view filterText);

// "/velmora/chessext.dll?readtree?" + "0" (White to move) or "1" + the full
// position text, percent-encoded.
std::string TreeRequestTarget(bool whiteToMove, std::string_view positionText);

// "http://" + host:port + target.
std::string RequestUrl(const ServiceHost& host, std::string_view target);

}  // namespace velmora::online
