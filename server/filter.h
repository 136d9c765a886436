// A game search filter as the service reads it: the string form of LDAP
// search filters (RFC 2254) over the attributes of a game.
//
//   filter     = "(" ( "&" 1*filter | "|" 1*filter | "!" filter | item ) ")"
//   item       = attribute ( "=" | ">=" | "<=" ) value      (value may hold "*")
//   value      = characters other than "(", ")", "*", "\" and NUL, or "\" two hex digits
//
// Every input is bounded (length, depth, terms, pieces of a wildcard
// value), so nothing a client sends can make the parser or the matcher run
// long or deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::server {

enum class Attribute : std::uint8_t {
    White,
    Black,
    Site,
    Event,
    Date,
    WhiteElo,
    BlackElo,
    Result,
    Position
};

enum class FilterOp : std::uint8_t {
    And,
    Or,
    Not,
    Equal,      // value without wildcards
    Substring,  // value with wildcards: pieces[0] * pieces[1] * ... * pieces[n-1]
    Present,    // "attr=*"
    GreaterOrEqual,
    LessOrEqual,
};

struct FilterNode {
    FilterOp op = FilterOp::And;
    Attribute attribute = Attribute::White;
    std::vector<FilterNode> children;  // And, Or, Not
    std::string value;                 // Equal, GreaterOrEqual, LessOrEqual (unescaped)
    std::vector<std::string> pieces;   // Substring: initial, any..., final (may be empty)
    std::int64_t number = 0;           // the value of a rating comparison
};

struct FilterLimits {
    std::size_t maxLength = 4096;  // bytes of filter text
    int maxDepth = 16;             // nested "(" levels
    std::size_t maxTerms = 64;     // items in the whole filter
    std::size_t maxValueLength = 512;
    std::size_t maxPieces = 16;  // wildcard pieces of one value
};

struct FilterParse {
    std::optional<FilterNode> filter;  // nothing for an empty text: every game matches
    std::string error;                 // empty on success
    bool Ok() const { return error.empty(); }
};

// Reads a filter (UTF-8). Attributes are named without regard to case:
// white, black, site, event, date, elow, elob, result, ps. The ratings take
// decimal numbers and no wildcards; ps takes one exact position text.
FilterParse ParseFilter(std::string_view text, const FilterLimits& limits = {});

}  // namespace velmora::server
