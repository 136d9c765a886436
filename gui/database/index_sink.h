// Collects what the index keeps while the scanner reads a PGN file: where
// games begin and the distinct player and event names.
#pragma once

#include <algorithm>
#include <string>
#include <unordered_set>

#include "database/game_index.h"
#include "database/game_scanner.h"

namespace velmora::database {

// Collects what the index keeps while the scanner reads the file.
class IndexSink : public GameScanner::Sink {
  public:
    // Names already in the index are known, so they are not listed twice.
    explicit IndexSink(GameIndex& index) : index_(index) {
        players_.insert(index.players.begin(), index.players.end());
        events_.insert(index.events.begin(), index.events.end());
    }

    void GameStart(std::uint64_t offset) override { index_.offsets.push_back(offset); }

    bool WantsValue(std::string_view name) const override {
        return name.size() == 5 &&
               (TagNameIs(name, "White") || TagNameIs(name, "Black") || TagNameIs(name, "Event"));
    }

    void Tag(const TagLine& tag) override {
        const bool player = TagNameIs(tag.name, "White") || TagNameIs(tag.name, "Black");
        if (!player && !TagNameIs(tag.name, "Event")) return;
        if (tag.escaped)
            value_ = tag.Value();
        else
            value_.assign(tag.rawValue);
        // A zero byte would end the name inside the list.
        value_.resize(std::min(value_.size(), value_.find('\0')));
        if (value_.empty() || IsUnknownTagValue(value_)) return;
        // Neighbouring games mostly share their event and often a player:
        // those need no lookup.
        std::string& recent =
            player ? recentPlayers_[tag.name[0] == 'B' || tag.name[0] == 'b'] : recentEvent_;
        if (value_ == recent) return;
        recent = value_;
        auto& seen = player ? players_ : events_;
        if (seen.find(value_) != seen.end()) return;
        seen.insert(value_);
        (player ? index_.players : index_.events).push_back(value_);
    }

  private:
    GameIndex& index_;
    std::unordered_set<std::string> players_, events_;
    std::string value_;  // reused, so known names cost no allocation
    std::string recentPlayers_[2], recentEvent_;
};

}  // namespace velmora::database
