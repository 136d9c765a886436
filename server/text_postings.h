// For each text attribute of a position index, the games that hold each
// text: the name, site, event or date terms of a search then look only at
// the games that carry a matching text, not at every game. Built when a
// store opens, from the index's facts (20 bytes a game for the five
// attributes).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "filter.h"
#include "position_index.h"

namespace velmora::server {

class TextPostings {
  public:
    explicit TextPostings(const PositionIndex& index);

    // The games (ascending) whose `attribute` is the text `id`.
    std::span<const std::uint32_t> Games(Attribute attribute, std::uint32_t id) const;
    static bool Covers(Attribute attribute);

  private:
    struct List {
        std::vector<std::uint32_t> starts;  // per text id, into games; one more at the end
        std::vector<std::uint32_t> games;
    };
    std::array<List, 5> lists_;  // White, Black, Site, Event, Date
};

}  // namespace velmora::server
