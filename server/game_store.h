// Where the service finds games: the interface both requests are answered
// through. The PGN store (pgn_game_store.h) serves files with their position
// index; another store (a database server, say) only has to answer the same
// three questions.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chess/gui_position.h"
#include "filter.h"
#include "move_counts.h"

namespace velmora::server {

using Clock = std::chrono::steady_clock;

// A game found by a search, with what orders it among the others.
struct GameHit {
    std::uint32_t dateOrder = 0;  // YYYYMMDD, unknown parts 0; larger is newer
    std::uint64_t order = 0;      // later in the store is newer among equal dates
    std::size_t store = 0;        // which store of a set holds it
    std::uint64_t game = 0;       // the store's own number of the game
};

// Newest first.
inline bool NewerThan(const GameHit& a, const GameHit& b) {
    if (a.dateOrder != b.dateOrder) return a.dateOrder > b.dateOrder;
    if (a.store != b.store) return a.store > b.store;
    return a.order > b.order;
}

// The tree question: a full position as the request's position text and
// side to move give it.
struct TreeQuestion {
    chess::GuiPosition position;
    std::uint64_t key = 0;    // PlacementKey of its short code
    std::uint16_t state = 0;  // PositionState
    std::uint8_t check = 0;   // FullCodeCheck of its full code
};

// By packed move (game_facts.h).
using TreeCounts = std::map<std::uint16_t, MoveCounts>;

enum class StoreStatus { Ok, TimedOut, Failed };

class GameStore {
  public:
    virtual ~GameStore() = default;

    // The games the filter matches (every game for no filter), newest
    // first, at most `limit`. Stops with TimedOut at the deadline.
    virtual StoreStatus FindGames(const FilterNode* filter, std::size_t limit,
                                  Clock::time_point deadline, std::vector<GameHit>& hits) = 0;
    // The PGN texts of games FindGames returned, in the order asked; false
    // when they cannot be had (the store changed since it was indexed).
    virtual bool GameTexts(const std::vector<GameHit>& hits, std::vector<std::string>& texts) = 0;
    // Adds, per next move, the games whose main line reaches the position
    // (each game once, at its first arrival there; games without a result
    // are not counted).
    virtual StoreStatus CountTree(const TreeQuestion& question, Clock::time_point deadline,
                                  TreeCounts& counts) = 0;
};

}  // namespace velmora::server
