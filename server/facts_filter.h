// A filter made ready for the games of one position index: every text
// comparison worked out once over the index's distinct texts, every
// position term looked up once, so each game is then decided by a few
// lookups. Missing attributes make a comparison undefined, as in LDAP: it
// matches neither the term nor its negation.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "filter.h"
#include "position_index.h"
#include "text_postings.h"

namespace velmora::server {

// The results (a bit per game::GameResult) a result term matches; a result
// is never missing.
std::uint8_t MatchingResults(const FilterNode& term);

enum class Truth : std::uint8_t { False, True, Undefined };

class FactsFilter {
  public:
    // `postings`, when given, lets Candidates() narrow text terms too.
    FactsFilter(const FilterNode& filter, const PositionIndex& index,
                const TextPostings* postings = nullptr);
    FactsFilter(const FactsFilter&) = delete;
    FactsFilter& operator=(const FactsFilter&) = delete;

    Truth Evaluate(std::size_t game) const { return Evaluate(root_, game); }
    bool Matches(std::size_t game) const { return Evaluate(game) == Truth::True; }
    // The games that can match, ascending (every match is among them), or
    // nothing when every game must be looked at: from the position terms
    // and the text terms an "and" needs, or all branches of an "or" narrow.
    const std::optional<std::vector<std::uint32_t>>& Candidates() const { return candidates_; }

  private:
    struct Node {
        FilterOp op = FilterOp::And;
        Attribute attribute = Attribute::White;
        std::vector<Node> children;
        std::vector<std::uint8_t> texts;   // text attributes: per text id, 1 when it matches
        std::int64_t number = 0;           // ratings
        std::uint8_t results = 0;          // result: bit per game::GameResult that matches
        std::vector<std::uint32_t> games;  // position: the games through it, ascending
        std::vector<bool> gameBits;        // the same as bits by game, when there are many
    };

    Node Compile(const FilterNode& filter);
    Truth Evaluate(const Node& node, std::size_t game) const;
    std::optional<std::vector<std::uint32_t>> CandidatesOf(const Node& node) const;

    const PositionIndex& index_;
    const TextPostings* postings_;
    Node root_;
    std::optional<std::vector<std::uint32_t>> candidates_;
};

}  // namespace velmora::server
