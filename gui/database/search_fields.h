// A quick reading of the header fields the local search looks at (White,
// Black, Event, Date, the ratings and the result), with the same values the
// game record's ReadHeader gives them. Used on every game of a database, so
// it allocates nothing for the tags it skips.
#pragma once

#include <string_view>

#include "game/game_header.h"

namespace velmora::database {

// Reads the tag lines at the start of `text` into those fields of `header`
// (the others are left alone). False when the header holds a line this
// reading does not take (a damaged tag line, no tag at all): the caller then
// reads it with ReadHeader.
bool ReadSearchFields(std::string_view text, game::GameHeader& header);

}  // namespace velmora::database
