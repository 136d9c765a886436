// The online service's address as the user's desktop settings keep it (key
// "online/host", outside "Velmora.cfg", whose layout is fixed): written by
// the options, read by the online game search and the opening tree.
#pragma once

#include <string>
#include <string_view>

namespace velmora::platform {

inline constexpr const char* kOnlineHostKey = "online/host";

// The stored address as "host:port"; 127.0.0.1:8620 when none is stored or
// the stored text is not a valid address (an edited settings file).
std::string StoredOnlineHost();
// Stores a valid address in its "host:port" form; false, with nothing
// stored, for anything else.
bool StoreOnlineHost(std::string_view text);

}  // namespace velmora::platform
