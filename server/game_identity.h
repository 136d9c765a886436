// A game's identity in the database: the SHA-256 of its text as a search
// answers it. A game imported twice (from the same file again, or from
// another file that holds it too) is the same game; a hash that cannot be
// made to collide keeps a crafted file from passing for games it does not
// hold.
#pragma once

#include <string>
#include <string_view>

namespace velmora::server {

inline constexpr std::size_t GameIdentitySize = 32;

// The 32 bytes of the digest.
std::string GameIdentity(std::string_view text);

}  // namespace velmora::server
