// The address of the online service: "host[:port]", a setting of the
// program (kept in the user's desktop settings, outside "Velmora.cfg") and
// the first argument of the online commands of velmora-pgn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "online/online_protocol.h"

namespace velmora::online {

struct ServiceHost {
    std::string host = "127.0.0.1";  // a name, an IPv4 address or "[IPv6]"
    std::uint16_t port = protocol::DefaultPort;

    // "host:port": what goes between "http://" and the path.
    std::string Authority() const;
};

// Reads "host", "host:port", "[v6]" or "[v6]:port" (a leading "http://" and
// one trailing "/" are forgiven). Nothing for anything that could change
// more than the host a request goes to: user names, paths, queries, blanks,
// characters outside host names, ports outside 1 ... 65535.
std::optional<ServiceHost> ParseServiceHost(std::string_view text);

// 127.0.0.1:8620, where velmora-server listens by default.
ServiceHost DefaultServiceHost();

}  // namespace velmora::online
