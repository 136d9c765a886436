// Names of the files that live beside a database "P.pgn": its index
// "P.pgi", its training queue "P.pgr" and the temporary copy of a rewrite
// "P.pgn$$$". They are made only for names ending in ".pgn" (in any case),
// so a file named otherwise can never be overwritten as its own index.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::database {

bool HasPgnExtension(std::string_view path);

// Empty when the path does not end in ".pgn".
std::optional<std::string> IndexPathFor(std::string_view path);
std::optional<std::string> QueuePathFor(std::string_view path);
std::optional<std::string> RewriteTempPathFor(std::string_view path);
// Where a new index is written before it is renamed over IndexPathFor.
std::optional<std::string> IndexTempPathFor(std::string_view path);
// Where a new training queue is written before it replaces QueuePathFor.
std::optional<std::string> QueueTempPathFor(std::string_view path);

}  // namespace velmora::database
