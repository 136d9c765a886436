// The tag-line parser lives with the PGN reader (game/tag_line.h), which
// shares it with the index scanner; the database code uses it by these names.
#pragma once

#include "game/tag_line.h"

namespace velmora::database {

using game::ParseTagAt;
using game::ParseTagLine;
using game::TagLine;
using game::TagNameIs;
using game::TagNameOf;

}  // namespace velmora::database
