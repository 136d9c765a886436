/*
 * Turns a parsed filter into a tree of precomputed answers and decides games against it. The
 * constructor first compiles the tree, testing each text term against the whole text table and
 * resolving each position term to a game list, and then derives the candidates from those compiled
 * nodes, so the order matters. Evaluate walks the same tree for one game and combines three-valued
 * answers. The index is held by reference and read on evaluation, so it must outlive the filter.
 */
#include "facts_filter.h"

#include <algorithm>

#include "game/game_header.h"
#include "online/position_code.h"
#include "text_match.h"

namespace velmora::server {

namespace {

bool IsText(Attribute a) {
    return a == Attribute::White || a == Attribute::Black || a == Attribute::Site ||
           a == Attribute::Event || a == Attribute::Date;
}

std::uint32_t TextOf(const GameFacts& f, Attribute a) {
    switch (a) {
        case Attribute::White:
            return f.white;
        case Attribute::Black:
            return f.black;
        case Attribute::Site:
            return f.site;
        case Attribute::Event:
            return f.event;
        case Attribute::Date:
            return f.date;
        default:
            return NoText;
    }
}

bool Compare(FilterOp op, std::string_view text, const FilterNode& term) {
    switch (op) {
        case FilterOp::Equal:
            return text == FoldCase(term.value);
        case FilterOp::GreaterOrEqual:
            return text >= FoldCase(term.value);
        case FilterOp::LessOrEqual:
            return text <= FoldCase(term.value);
        case FilterOp::Present:
            return true;
        default:
            return false;
    }
}

Truth Not(Truth t) {
    return t == Truth::True ? Truth::False : t == Truth::False ? Truth::True : Truth::Undefined;
}

}  // namespace

// Tries the term on the text of each result and sets bit r for result number r, the bit Evaluate
// later picks with results >> facts.result. The loop needs the GameResult numbers to run without
// gaps, and eight bits leave room for numbers 0 to 7.
std::uint8_t MatchingResults(const FilterNode& term) {
    std::uint8_t results = 0;
    for (int r = game::ResultWhiteWins; r <= game::ResultUnknown; ++r) {
        const std::string_view text = game::ResultText(static_cast<game::GameResult>(r));
        const bool match = term.op == FilterOp::Substring ? MatchesPieces(text, term.pieces)
                                                          : Compare(term.op, text, term);
        if (match) results |= static_cast<std::uint8_t>(1u << r);
    }
    return results;
}

FactsFilter::FactsFilter(const FilterNode& filter, const PositionIndex& index,
                         const TextPostings* postings)
    : index_(index), postings_(postings) {
    root_ = Compile(filter);
    candidates_ = CandidatesOf(root_);
}

// Copies the shape of the tree and fills only the lookup that suits the attribute; ratings need
// none, as Evaluate compares the number directly. And, Or and Not return before the attribute is
// looked at, because theirs is just the default.
FactsFilter::Node FactsFilter::Compile(const FilterNode& f) {
    Node node;
    node.op = f.op;
    node.attribute = f.attribute;
    node.number = f.number;
    if (f.op == FilterOp::And || f.op == FilterOp::Or || f.op == FilterOp::Not) {
        for (const FilterNode& child : f.children) node.children.push_back(Compile(child));
        return node;
    }
    if (IsText(f.attribute)) {
        std::vector<std::string> pieces;
        for (const std::string& piece : f.pieces) pieces.push_back(FoldCase(piece));
        const std::string value = FoldCase(f.value);
        // One flag per text id, so a term costs one pass over the distinct texts instead of a
        // string comparison per game.
        node.texts.resize(index_.TextCount());
        for (std::uint32_t id = 0; id < index_.TextCount(); ++id) {
            const std::string_view text = index_.Text(id);
            bool match;
            switch (f.op) {
                case FilterOp::Substring:
                    match = MatchesPieces(text, pieces);
                    break;
                case FilterOp::Equal:
                    match = text == value;
                    break;
                case FilterOp::GreaterOrEqual:
                    match = text >= value;
                    break;
                case FilterOp::LessOrEqual:
                    match = text <= value;
                    break;
                default:
                    match = true;
                    break;
            }
            node.texts[id] = match ? 1 : 0;
        }
    } else if (f.attribute == Attribute::Result) {
        node.results = MatchingResults(f);
    } else if (f.attribute == Attribute::Position) {
        // A value that gives no code leaves the game list empty, so the term matches no game.
        const auto code = f.op == FilterOp::Equal ? online::TextCode(f.value) : std::nullopt;
        if (code) {
            const auto [begin, end] = index_.EntriesWithKey(PlacementKey(*code));
            // A game can have several entries under one key, differing in state or check, so
            // repeats are dropped by looking at the last game added. This needs the entries of a
            // key to come in game order, as does the binary search in Evaluate.
            for (const PositionEntry* e = begin; e != end; ++e)
                if (node.games.empty() || node.games.back() != e->game)
                    node.games.push_back(e->game);
            // Past 64 games a bit lookup replaces the binary search. The list is kept, because
            // CandidatesOf still returns it.
            if (node.games.size() > 64) {
                node.gameBits.assign(index_.GameCount(), false);
                for (const std::uint32_t g : node.games) node.gameBits[g] = true;
            }
        }
    }
    return node;
}

// Giving up with nullopt costs time but loses no match. Not must give up: its child's list may
// hold games that do not match the child, and leaving those out would lose matches of the
// negation.
std::optional<std::vector<std::uint32_t>> FactsFilter::CandidatesOf(const Node& node) const {
    // Beyond this many, looking at every game is no slower.
    const std::size_t worthwhile = index_.GameCount() / 4 + 1;
    if (node.attribute == Attribute::Position && node.op == FilterOp::Equal &&
        node.children.empty())
        return node.games;
    if (node.op == FilterOp::And) {
        std::optional<std::vector<std::uint32_t>> best;
        for (const Node& child : node.children) {
            auto own = CandidatesOf(child);
            // Every match of an And is in the list of each child that has one, so the shortest
            // list is enough. With lists of 500 and 12 games, the 12 are taken.
            if (own && (!best || own->size() < best->size())) best = std::move(own);
        }
        return best;
    }
    if (node.op == FilterOp::Or) {
        std::vector<std::uint32_t> all;
        for (const Node& child : node.children) {
            auto own = CandidatesOf(child);
            // A branch without a list could match any game, so the whole Or has no list either.
            if (!own) return std::nullopt;
            all.insert(all.end(), own->begin(), own->end());
            // With 1000 games the limit is 251 entries, counted before duplicates are removed.
            if (all.size() > worthwhile) return std::nullopt;
        }
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }
    const bool textTerm = node.op == FilterOp::Equal || node.op == FilterOp::Substring ||
                          node.op == FilterOp::GreaterOrEqual || node.op == FilterOp::LessOrEqual;
    if (!postings_ || !textTerm || !TextPostings::Covers(node.attribute)) return std::nullopt;
    std::vector<std::uint32_t> games;
    for (std::uint32_t id = 0; id < node.texts.size(); ++id) {
        if (!node.texts[id]) continue;
        const auto own = postings_->Games(node.attribute, id);
        games.insert(games.end(), own.begin(), own.end());
        // Checked inside the loop so that a broad term stops early.
        if (games.size() > worthwhile) return std::nullopt;
    }
    std::sort(games.begin(), games.end());
    return games;
}

Truth FactsFilter::Evaluate(const Node& node, std::size_t game) const {
    switch (node.op) {
        case FilterOp::And: {
            Truth result = Truth::True;
            for (const Node& child : node.children) {
                const Truth t = Evaluate(child, game);
                // False wins even over an earlier Undefined: for an unrated game with another
                // White player, (&(elow>=2500)(white=x)) is False, and its negation True.
                if (t == Truth::False) return Truth::False;
                if (t == Truth::Undefined) result = Truth::Undefined;
            }
            return result;
        }
        case FilterOp::Or: {
            Truth result = Truth::False;
            for (const Node& child : node.children) {
                const Truth t = Evaluate(child, game);
                if (t == Truth::True) return Truth::True;
                if (t == Truth::Undefined) result = Truth::Undefined;
            }
            return result;
        }
        case FilterOp::Not:
            // Relies on the one child that the parser guarantees. Undefined stays Undefined, so
            // (!(elow>=2500)) does not match unrated games.
            return Not(Evaluate(node.children.front(), game));
        default:
            break;
    }
    const GameFacts& facts = index_.Facts(game);
    if (node.op == FilterOp::Present) {
        // Presence is never undefined: the attribute is there or it is not.
        bool present = true;
        // Results and positions have no missing state and keep the initial true.
        if (IsText(node.attribute)) present = TextOf(facts, node.attribute) != NoText;
        if (node.attribute == Attribute::WhiteElo) present = facts.whiteElo > 0;
        if (node.attribute == Attribute::BlackElo) present = facts.blackElo > 0;
        return present ? Truth::True : Truth::False;
    }
    if (IsText(node.attribute)) {
        const std::uint32_t id = TextOf(facts, node.attribute);
        // Must come before the lookup, since NoText is no index into the table.
        if (id == NoText) return Truth::Undefined;
        return node.texts[id] ? Truth::True : Truth::False;
    }
    switch (node.attribute) {
        case Attribute::WhiteElo:
        case Attribute::BlackElo: {
            const int elo = node.attribute == Attribute::WhiteElo ? facts.whiteElo : facts.blackElo;
            if (elo <= 0) return Truth::Undefined;
            bool match = true;
            if (node.op == FilterOp::Equal) match = elo == node.number;
            if (node.op == FilterOp::GreaterOrEqual) match = elo >= node.number;
            if (node.op == FilterOp::LessOrEqual) match = elo <= node.number;
            return match ? Truth::True : Truth::False;
        }
        case Attribute::Result:
            return (node.results >> facts.result) & 1 ? Truth::True : Truth::False;
        case Attribute::Position:
            // An empty bit table means that Compile kept only the sorted list.
            if (!node.gameBits.empty()) return node.gameBits[game] ? Truth::True : Truth::False;
            return std::binary_search(node.games.begin(), node.games.end(),
                                      static_cast<std::uint32_t>(game))
                       ? Truth::True
                       : Truth::False;
        default:
            return Truth::Undefined;
    }
}

}  // namespace velmora::server
