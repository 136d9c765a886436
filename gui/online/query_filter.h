// The filter text of an online game search: the criteria of a SearchFilter
// in the string form of LDAP search filters (RFC 2254).
#pragma once

#include <string>
#include <string_view>

#include "chess/gui_position.h"
#include "database/search_filter.h"

namespace velmora::online {

// Escapes the characters that carry structure in a filter value: "*", "(",
// ")", "\" and NUL become "\2a", "\28", "\29", "\5c" and "\00".
std::u16string EscapeFilterValue(std::u16string_view value);

// One term per criterion, in the order White, Black, Site (the filter's
// event field), years, ratings, results, position; two or more terms are
// joined in "(&...)". Names are escaped, then every blank becomes "*". The
// names are the filter's bytes read as UTF-8 (Windows-1252 when they are
// not valid UTF-8). The position term holds the short code of `board`.
std::u16string BuildQueryFilter(const database::SearchFilter& filter,
                                const chess::GuiPosition& board);

}  // namespace velmora::online
