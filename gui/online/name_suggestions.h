// The names the online search form offers in its drop-down lists: masters
// of the past for White and Black, and famous tournament sites for Site.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::online {

struct NameSuggestions {
    std::vector<std::string> players;  // "Surname,Given", at most 26 characters
    std::vector<std::string> sites;
};

inline constexpr std::size_t SuggestedPlayerCount = 140;
inline constexpr std::size_t SuggestedSiteCount = 41;
inline constexpr std::size_t MaxSuggestedNameLength = 26;

const NameSuggestions& OnlineNameSuggestions();

// The two lists in the shape of a game index's name lists: each name
// followed by a zero byte, an empty name closing each list.
std::string EncodeNameRuns(const NameSuggestions& names);

}  // namespace velmora::online
