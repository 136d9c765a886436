// A search filter as one condition of a PostgreSQL query over the games
// (alias "g"): the grammar is translated node by node into fixed SQL, and
// every value the filter holds (names, dates, ratings, the position's key)
// becomes a parameter. LDAP's undefined comparisons are SQL's NULL: a
// missing field is NULL in the table, so a comparison with it is neither
// true nor false, as in the PGN store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "filter.h"
#include "pg_connection.h"

namespace velmora::server {

// The condition, its parameters appended to `params` (numbered on from
// those already there).
std::string SqlCondition(const FilterNode& filter, pg::Params& params);

// The placement key a filter that is one position term alone asks for
// (such a search is answered from the position index without the games
// table); nothing for every other filter.
std::optional<std::uint64_t> LonePositionKey(const FilterNode& filter);

// A wildcard value's pieces (already case folded) as a LIKE pattern with
// "\" escaping "%", "_" and itself.
std::string LikePattern(const std::vector<std::string>& pieces);

}  // namespace velmora::server
