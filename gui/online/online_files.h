// The files of the online features in the data directory.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora::online {

// The games of the last search that found any; opened as the current database.
inline constexpr std::string_view OnlineResultsFileName = "online.pgn";
// The answer of a tree lookup, deleted once read.
inline constexpr std::string_view TreeAnswerFileName = "online.tmp";
// An answer of this many bytes or fewer (after the end marker is cut) holds no game.
inline constexpr std::uint64_t NoGamesAnswerBytes = 10;

}  // namespace velmora::online
