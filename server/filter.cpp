/*
 * Parses the text of a search filter into a FilterNode tree by recursive descent. ParseFilter uses
 * a Parser once: Run checks the length and starts Filter at depth 1, Filter reads one bracketed
 * filter and calls itself for the children of a list, and Item reads a single comparison. They all
 * advance the shared position at_. A false return means failure and is passed straight up, with
 * the message waiting in error_.
 */
#include "filter.h"

#include <cctype>
#include <charconv>

namespace velmora::server {

namespace {

// Folds ASCII letters only, so attribute names do not depend on the locale.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Attribute> AttributeNamed(std::string_view name) {
    std::string lower;
    for (const char c : name) lower += Lower(c);
    if (lower == "white") return Attribute::White;
    if (lower == "black") return Attribute::Black;
    if (lower == "site") return Attribute::Site;
    if (lower == "event") return Attribute::Event;
    if (lower == "date") return Attribute::Date;
    if (lower == "elow") return Attribute::WhiteElo;
    if (lower == "elob") return Attribute::BlackElo;
    if (lower == "result") return Attribute::Result;
    if (lower == "ps") return Attribute::Position;
    return std::nullopt;
}

bool IsRating(Attribute a) {
    return a == Attribute::WhiteElo || a == Attribute::BlackElo;
}

class Parser {
  public:
    Parser(std::string_view text, const FilterLimits& limits) : text_(text), limits_(limits) {}

    FilterParse Run() {
        FilterParse result;
        if (text_.size() > limits_.maxLength) {
            result.error = "filter too long";
            return result;
        }
        if (text_.empty()) return result;
        FilterNode node;
        if (!Filter(node, 1)) {
            result.error = error_;
            return result;
        }
        // Filter stops after its own closing bracket, so the second half of (white=a)(black=b) is
        // caught here.
        if (at_ != text_.size()) {
            result.error = "text after the filter";
            return result;
        }
        result.filter = std::move(node);
        return result;
    }

  private:
    // Returns false so that callers can fail in one statement. The first message is kept, with the
    // position where reading stood at that moment.
    bool Fail(const char* why) {
        if (error_.empty()) error_ = std::string(why) + " at " + std::to_string(at_);
        return false;
    }
    // Gives NUL at the end of the text, so a test for an expected character fails there without a
    // bounds check of its own.
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool AtEnd() const { return at_ >= text_.size(); }

    bool Filter(FilterNode& node, int depth) {
        // Checked before any recursion, which bounds the stack: with maxDepth 16, the seventeenth
        // nested bracket fails.
        if (depth > limits_.maxDepth) return Fail("filter nested too deeply");
        if (AtEnd() || text_[at_] != '(') return Fail("\"(\" expected");
        ++at_;
        const char c = Peek();
        if (c == '&' || c == '|' || c == '!') {
            ++at_;
            node.op = c == '&' ? FilterOp::And : c == '|' ? FilterOp::Or : FilterOp::Not;
            while (!AtEnd() && text_[at_] == '(') {
                node.children.emplace_back();
                // The reference to the new child stays valid while it is read, since this list
                // grows again only after the call returns.
                if (!Filter(node.children.back(), depth + 1)) return false;
            }
            if (node.children.empty()) return Fail("a filter list needs a filter");
            if (node.op == FilterOp::Not && node.children.size() != 1)
                return Fail("\"!\" takes one filter");
        } else if (!Item(node)) {
            return false;
        }
        if (AtEnd() || text_[at_] != ')') return Fail("\")\" expected");
        ++at_;
        return true;
    }

    bool Item(FilterNode& node) {
        // Counted over the whole filter, not per list.
        if (++terms_ > limits_.maxTerms) return Fail("too many terms");
        const std::size_t start = at_;
        while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                            text_[at_] == '-' || text_[at_] == ';' || text_[at_] == '.'))
            ++at_;
        const auto attribute = AttributeNamed(text_.substr(start, at_ - start));
        if (!attribute) return Fail(at_ == start ? "attribute expected" : "unknown attribute");
        node.attribute = *attribute;
        if (Peek() == '>' || Peek() == '<') {
            node.op = Peek() == '>' ? FilterOp::GreaterOrEqual : FilterOp::LessOrEqual;
            ++at_;
            if (Peek() != '=') return Fail("\"=\" expected");
            ++at_;
        } else if (Peek() == '=') {
            node.op = FilterOp::Equal;
            ++at_;
        } else {
            return Fail(Peek() == '~' ? "approximate matching is not offered" : "\"=\" expected");
        }
        // There is always one piece more than there are wildcards: a*b gives "a" and "b", and *a*
        // gives "", "a" and "".
        std::vector<std::string> pieces(1);
        std::size_t length = 0;
        while (!AtEnd() && text_[at_] != ')') {
            const char c = text_[at_];
            if (c == '(' || c == '\0') return Fail("unescaped character in a value");
            // An escape counts as one here, although it takes three bytes of filter text.
            if (++length > limits_.maxValueLength) return Fail("value too long");
            if (c == '*') {
                if (pieces.size() >= limits_.maxPieces) return Fail("too many wildcards");
                pieces.emplace_back();
                ++at_;
                continue;
            }
            if (c == '\\') {
                // at_ is below the size here, so the subtraction cannot wrap. The escape \2a
                // becomes 2 * 16 + 10 = 42, a literal '*' that joins the current piece instead of
                // starting a new one.
                if (text_.size() - at_ < 3 || HexValue(text_[at_ + 1]) < 0 ||
                    HexValue(text_[at_ + 2]) < 0)
                    return Fail("bad escape");
                pieces.back() +=
                    static_cast<char>(HexValue(text_[at_ + 1]) * 16 + HexValue(text_[at_ + 2]));
                at_ += 3;
                continue;
            }
            pieces.back() += c;
            ++at_;
        }
        if (pieces.size() > 1) {
            if (node.op != FilterOp::Equal) return Fail("no wildcard in an ordering");
            // Only a lone * means presence; ** gives three empty pieces. This comes before the
            // check below so that elow=* and ps=* are accepted.
            if (pieces.size() == 2 && pieces[0].empty() && pieces[1].empty()) {
                node.op = FilterOp::Present;
                return true;
            }
            if (IsRating(node.attribute) || node.attribute == Attribute::Position)
                return Fail("no wildcard for this attribute");
            node.op = FilterOp::Substring;
            node.pieces = std::move(pieces);
            return true;
        }
        node.value = std::move(pieces[0]);
        if (IsRating(node.attribute)) {
            const char* begin = node.value.data();
            const char* end = begin + node.value.size();
            // from_chars stops at the first character it cannot use, so ptr must have reached the
            // end: 2500x stops at the x and is refused.
            const auto [ptr, ec] = std::from_chars(begin, end, node.number);
            if (node.value.empty() || ec != std::errc() || ptr != end || node.number < -99999 ||
                node.number > 99999)
                return Fail("a rating takes a number");
        }
        if (node.attribute == Attribute::Position && node.op != FilterOp::Equal)
            return Fail("a position is only compared for equality");
        return true;
    }

    std::string_view text_;
    // Held by reference, which is enough because ParseFilter's Parser is gone before the limits
    // are, even when they are the default argument.
    const FilterLimits& limits_;
    std::size_t at_ = 0;
    std::size_t terms_ = 0;
    std::string error_;
};

}  // namespace

FilterParse ParseFilter(std::string_view text, const FilterLimits& limits) {
    return Parser(text, limits).Run();
}

}  // namespace velmora::server
