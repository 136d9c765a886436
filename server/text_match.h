// Comparisons of a game's text attributes with filter values: ASCII case
// folded, byte by byte (UTF-8 stays as it is). The wildcard match finds the
// pieces left to right, so it takes at most text length times pattern
// length steps, whatever the pattern.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::server {

// ASCII letters lowered; every other byte as it is.
std::string FoldCase(std::string_view text);

// `text` and the pieces already folded: pieces[0] begins the text, the last
// piece ends it, the ones between follow each other in order.
bool MatchesPieces(std::string_view text, const std::vector<std::string>& pieces);

}  // namespace velmora::server
