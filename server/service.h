// The online service without its transport: a request target in, a status
// and an answer out. The HTTP front (http_server.h) and the fuzz and unit
// tests call it alike.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filter.h"
#include "game_store.h"
#include "request_target.h"

namespace velmora::server {

struct ServiceOptions {
    std::size_t maxResults = 1000;                  // games a search answers at most
    std::size_t maxAnswerBytes = 32u << 20;         // a search stops adding games beyond this
    std::chrono::milliseconds requestTime{10'000};  // per request, then 503
    FilterLimits filterLimits;
};

struct Reply {
    int status = 200;
    std::string body;
};

class Service {
  public:
    Service(std::vector<std::unique_ptr<GameStore>> stores, ServiceOptions options = {});

    // Safe to call from several threads at once: the stores are only read.
    Reply Handle(std::string_view target) const;
    Reply Search(const SearchRequest& request) const;
    Reply Tree(const TreeRequest& request) const;

    const ServiceOptions& Options() const { return options_; }

  private:
    std::vector<std::unique_ptr<GameStore>> stores_;
    ServiceOptions options_;
};

// A game's text as a search answer holds it: without the blanks and line
// ends after its last move.
std::string_view AnswerTextOf(std::string_view text);

// The tree answer's record of one move: SAN, coordinate form, White's and
// Black's performance, White wins, draws, Black wins, White's and Black's
// average rating (0 where no game gives a value).
std::string TreeRecord(const std::string& san, const std::string& coordinates,
                       const MoveCounts& counts);

}  // namespace velmora::server
