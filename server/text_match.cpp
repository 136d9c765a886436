/*
 * Folds ASCII case and matches a text against the pieces of a wildcard value.
 */
#include "text_match.h"

namespace velmora::server {

std::string FoldCase(std::string_view text) {
    std::string folded(text);
    // Bytes outside A to Z stay, so UTF-8 sequences remain whole.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool MatchesPieces(std::string_view text, const std::vector<std::string>& pieces) {
    if (pieces.empty()) return true;
    const std::string& initial = pieces.front();
    const std::string& final = pieces.back();
    if (pieces.size() == 1) return text == initial;
    // Both ends may not share characters: "ab*ba" does not match "aba".
    if (text.size() < initial.size() + final.size()) return false;
    if (!text.starts_with(initial) || !text.ends_with(final)) return false;
    std::string_view middle =
        text.substr(initial.size(), text.size() - initial.size() - final.size());
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        // The leftmost find leaves the most text for later pieces, so no backtracking is needed.
        const std::size_t at = middle.find(pieces[i]);
        if (at == std::string_view::npos) return false;
        middle.remove_prefix(at + pieces[i].size());
    }
    return true;
}

}  // namespace velmora::server
