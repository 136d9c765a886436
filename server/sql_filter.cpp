/*
 * Writes a filter tree as SQL text and fills the parameter list in step with it. SqlCondition
 * walks the tree and joins the parts; Term writes a single comparison. Values go into the
 * parameters and never into the text. Names and other texts are case folded before they are bound,
 * so they match only columns that hold folded text.
 */
#include "sql_filter.h"

#include "facts_filter.h"
#include "game_facts.h"
#include "online/position_code.h"
#include "text_match.h"

namespace velmora::server {

namespace {

const char* ColumnOf(Attribute a) {
    switch (a) {
        case Attribute::White:
            return "g.white";
        case Attribute::Black:
            return "g.black";
        case Attribute::Site:
            return "g.site";
        case Attribute::Event:
            return "g.event";
        case Attribute::Date:
            return "g.date";
        case Attribute::WhiteElo:
            return "g.white_elo";
        case Attribute::BlackElo:
            return "g.black_elo";
        // Term must deal with Result and Position before it makes a std::string of this, which a
        // null pointer does not allow.
        default:
            return nullptr;
    }
}

bool IsRating(Attribute a) {
    return a == Attribute::WhiteElo || a == Attribute::BlackElo;
}

const char* ComparisonOf(FilterOp op) {
    switch (op) {
        case FilterOp::GreaterOrEqual:
            return " >= ";
        case FilterOp::LessOrEqual:
            return " <= ";
        default:
            return " = ";
    }
}

// The next parameter's placeholder.
std::string Next(const pg::Params& params) {
    // Must be called before the value is appended: with two parameters present it gives "$3", the
    // place the next one takes.
    std::string placeholder(1, '$');
    placeholder += std::to_string(params.Count() + 1);
    return placeholder;
}

std::string Term(const FilterNode& f, pg::Params& params) {
    if (f.attribute == Attribute::Result) {
        const std::string p = Next(params);
        // The mask has one bit per result value. Mask 5 (binary 101) accepts results 0 and 2: 5 >>
        // 2 is 1, while 5 >> 1 is 2, whose lowest bit is 0.
        params.Int4(MatchingResults(f));
        return "((" + p + " >> g.result) & 1 = 1)";
    }
    if (f.attribute == Attribute::Position) {
        if (f.op == FilterOp::Present) return "TRUE";
        // A position can only be compared for equality; other operators end in FALSE. That is not
        // NULL, so a NOT around it is true.
        const auto code = f.op == FilterOp::Equal ? online::TextCode(f.value) : std::nullopt;
        if (!code) return "FALSE";  // no position has that text
        const std::string p = Next(params);
        // The column type is signed, so keys from 2^63 up turn negative with the same bits. Stored
        // keys must be converted alike.
        params.Int8(static_cast<std::int64_t>(PlacementKey(*code)));
        return "EXISTS (SELECT 1 FROM velmora.positions p WHERE p.key = " + p +
               " AND p.game = g.id)";
    }
    const std::string column = ColumnOf(f.attribute);
    if (f.op == FilterOp::Present) return "(" + column + " IS NOT NULL)";
    const std::string p = Next(params);
    if (IsRating(f.attribute)) {
        params.Int4(static_cast<std::int32_t>(f.number));
        return "(" + column + ComparisonOf(f.op) + p + ")";
    }
    if (f.op == FilterOp::Substring) {
        std::vector<std::string> pieces;
        for (const std::string& piece : f.pieces) pieces.push_back(FoldCase(piece));
        params.Bytea(LikePattern(pieces));
        return "(" + column + " LIKE " + p + ")";
    }
    params.Bytea(FoldCase(f.value));
    return "(" + column + ComparisonOf(f.op) + p + ")";
}

}  // namespace

std::optional<std::uint64_t> LonePositionKey(const FilterNode& f) {
    // Only the root is looked at: a position inside an And gives nothing, and so does a text that
    // is no code.
    if (f.attribute != Attribute::Position || f.op != FilterOp::Equal) return std::nullopt;
    const auto code = online::TextCode(f.value);
    if (!code) return std::nullopt;
    return PlacementKey(*code);
}

std::string LikePattern(const std::vector<std::string>& pieces) {
    std::string pattern;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Empty pieces at the ends put "%" there: "", "50%", "" becomes "%50\%%".
        if (i > 0) pattern += '%';
        for (const char c : pieces[i]) {
            if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            pattern += c;
        }
    }
    return pattern;
}

std::string SqlCondition(const FilterNode& f, pg::Params& params) {
    switch (f.op) {
        case FilterOp::And:
        case FilterOp::Or: {
            std::string text = "(";
            for (std::size_t i = 0; i < f.children.size(); ++i) {
                if (i > 0) text += f.op == FilterOp::And ? " AND " : " OR ";
                // Children are visited in the order of the text, so the numbering follows it. The
                // parentheses keep nested And and Or apart.
                text += SqlCondition(f.children[i], params);
            }
            return text + ")";
        }
        case FilterOp::Not:
            return "(NOT " + SqlCondition(f.children.front(), params) + ")";
        default:
            return Term(f, params);
    }
}

}  // namespace velmora::server
