// The filter text of the online search and its URL: the forms of every
// criterion, and names that a strict filter parser reads back as typed.
#include "online/query_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "chess/text_encoding.h"
#include "online/check_code.h"
#include "online/percent_encoding.h"
#include "online/position_code.h"
#include "online/request_urls.h"
#include "online_test_support.h"

namespace velmora::online {
namespace {

using database::SearchFilter;
using testing::After;
using testing::Utf8;

// Each row's function edits a default SearchFilter, so a row names only the fields it tests. The
// defaults themselves add no term, and a name set on its own is searched for either colour.
struct FilterCase {
    const char* name;
    std::function<void(SearchFilter&)> set;
    const char16_t* expected;
};

TEST(QueryFilter, EveryCriterionInItsForm) {
    // A range's upper year goes out one higher, 1995 as date<=1996, while two equal years become
    // the prefix form 1990.*. With eloApplies 1 the rating term covers White, with 2 Black and
    // with 3 either side; left at its default it requires both.
    const FilterCase cases[] = {
        {"White with a blank, either colour", [](SearchFilter& f) { f.white = "van der"; },
         u"(|(white=van*der*)(black=van*der*))"},
        {"White alone", [](SearchFilter& f) { f.white = "abc", f.ignoreColors = 0; },
         u"(white=abc*)"},
        {"Black alone", [](SearchFilter& f) { f.black = "Tal", f.ignoreColors = 0; },
         u"(black=Tal*)"},
        {"Black, either colour", [](SearchFilter& f) { f.black = "Tal"; },
         u"(|(white=Tal*)(black=Tal*))"},
        {"Site", [](SearchFilter& f) { f.event = "Buenos Aires"; }, u"(site=Buenos*Aires*)"},
        {"one year", [](SearchFilter& f) { f.yearFrom = f.yearTo = 1990; }, u"(date=1990.*)"},
        {"years", [](SearchFilter& f) { f.yearFrom = 1990, f.yearTo = 1995; },
         u"(&(date>=1990)(date<=1996))"},
        {"years to", [](SearchFilter& f) { f.yearTo = 1995; }, u"(date<=1996)"},
        {"years from", [](SearchFilter& f) { f.yearFrom = 1990; }, u"(date>=1990)"},
        {"one rating, either side",
         [](SearchFilter& f) { f.eloFrom = f.eloTo = 2500, f.eloApplies = 3; },
         u"(|(elow=2500)(elob=2500))"},
        {"ratings, both sides", [](SearchFilter& f) { f.eloFrom = 2400, f.eloTo = 2600; },
         u"(&(&(elow>=2400)(elow<=2600))(&(elob>=2400)(elob<=2600)))"},
        {"ratings, either side",
         [](SearchFilter& f) { f.eloFrom = 2400, f.eloTo = 2600, f.eloApplies = 3; },
         u"(|(&(elow>=2400)(elow<=2600))(&(elob>=2400)(elob<=2600)))"},
        {"rating from, White", [](SearchFilter& f) { f.eloFrom = 2400, f.eloApplies = 1; },
         u"(elow>=2400)"},
        {"rating to, Black", [](SearchFilter& f) { f.eloTo = 2600, f.eloApplies = 2; },
         u"(elob<=2600)"},
        {"rating to, both", [](SearchFilter& f) { f.eloTo = 2600; },
         u"(&(elow<=2600)(elob<=2600))"},
        {"one rating, White", [](SearchFilter& f) { f.eloFrom = f.eloTo = 2500, f.eloApplies = 1; },
         u"(elow=2500)"},
        {"two results", [](SearchFilter& f) { f.whiteWins = f.blackWins = 1; },
         u"(|(result=1-0)(result=0-1))"},
        {"three results", [](SearchFilter& f) { f.whiteWins = f.draw = f.blackWins = 1; },
         u"(|(result=1-0)(result=1/2-1/2)(result=0-1))"},
        {"draws", [](SearchFilter& f) { f.draw = 1; }, u"(result=1/2-1/2)"},
        {"name and year",
         [](SearchFilter& f) { f.white = "abc", f.ignoreColors = 0, f.yearFrom = 1990; },
         u"(&(white=abc*)(date>=1990))"},
        {"only ignoreColors 0", [](SearchFilter& f) { f.ignoreColors = 0; }, u""},
        {"all, in order",
         [](SearchFilter& f) {
             // With ignoreColors 0 the two names stay separate terms. All six terms sit side by
             // side under a single "&", and their order is part of the expected text.
             f.white = "a", f.black = "b", f.ignoreColors = 0, f.event = "c", f.yearFrom = 1,
             f.eloTo = 2, f.eloApplies = 1, f.draw = 1;
         },
         u"(&(white=a*)(black=b*)(site=c*)(date>=1)(elow<=2)(result=1/2-1/2))"},
    };
    // No row sets currentPosition, so this board must leave no trace in the text.
    const chess::GuiPosition board = After("");
    for (const FilterCase& c : cases) {
        // A fresh filter for each row keeps the criteria of one row out of the next.
        SearchFilter filter;
        c.set(filter);
        EXPECT_EQ(Utf8(BuildQueryFilter(filter, board)), Utf8(c.expected)) << c.name;
    }
}

// The position term holds the short text of the board as it is now, with
// every backslash written as "\5c"; alone it stands without "(&".
TEST(QueryFilter, PositionTermAloneAndWithItsBackslashesEscaped) {
    // Holds the first position found whose short text has a backslash; the callback skips its work
    // once this is set.
    std::optional<chess::GuiPosition> withBackslash;
    testing::ForEachMainLinePosition("Capablanca.pgn", [&](const chess::GuiPosition& p) {
        if (withBackslash) return;
        // A position can have no short text, so the optional is tested before the search.
        const auto text = PositionTextBytes(p, PositionForm::Short);
        if (text && text->find('\\') != std::string::npos) withBackslash = p;
    });
    // Without such a position the escape would go untested, and the dereference below needs a
    // value.
    ASSERT_TRUE(withBackslash) << "no position with a backslash in its short text";
    SearchFilter filter;
    filter.currentPosition = 1;
    std::string text = *PositionTextBytes(*withBackslash, PositionForm::Short);
    std::string escaped;
    // Builds the expected text independently of the filter code: a\b becomes a\5cb, and every
    // other character is expected unchanged.
    for (const char c : text) escaped += c == '\\' ? std::string("\\5c") : std::string(1, c);
    EXPECT_EQ(Utf8(BuildQueryFilter(filter, *withBackslash)), "(ps=" + escaped + ")");

    // The same filter now has two criteria, so the "(&" appears and the position term comes last.
    // The text after e4 goes into the expectation unescaped, which holds only while it contains no
    // backslash.
    filter.yearFrom = 1900;
    const chess::GuiPosition afterE4 = After("e4");
    EXPECT_EQ(Utf8(BuildQueryFilter(filter, afterE4)),
              "(&(date>=1900)(ps=" + *PositionTextBytes(afterE4, PositionForm::Short) + "))");
}

// --- a strict reader of RFC 2254 filters --------------------------------------

struct Node {
    char op = 0;  // '&', '|', '!' or 0 for an item
    std::vector<Node> children;
    std::string attribute, type;      // type "=", ">=", "<="
    // "abc*" gives "abc" and "", and a value without a wildcard gives one piece. An escaped star
    // stays inside its piece, so it can't be confused with a wildcard.
    std::vector<std::string> pieces;  // the value split at its wildcards, unescaped
};

// Recursive descent with one cursor, at_, that never moves back, so a reader serves for one Read.
// It holds only a view: the text must outlive it, while the returned Node owns its strings.
class StrictFilterReader {
  public:
    explicit StrictFilterReader(std::string_view text) : text_(text) {}
    std::optional<Node> Read() {
        auto node = Filter();
        // Text left over after one complete filter is an error, so "(a=b)(c=d)" is refused
        // although it starts well.
        if (!node || at_ != text_.size()) return std::nullopt;
        return node;
    }

  private:
    // Reads one parenthesised filter, calling itself for each operand of an operator. A failure at
    // any depth is passed up as nullopt.
    std::optional<Node> Filter() {
        if (!Take('(')) return std::nullopt;
        Node node;
        if (Peek() == '&' || Peek() == '|' || Peek() == '!') {
            node.op = text_[at_++];
            while (Peek() == '(') {
                auto child = Filter();
                if (!child) return std::nullopt;
                node.children.push_back(*child);
            }
            // An operator needs an operand, and "!" takes exactly one.
            if (node.children.empty() || (node.op == '!' && node.children.size() != 1))
                return std::nullopt;
        } else {
            // The cast matters because isalnum is undefined for negative values, which bytes of
            // UTF-8 text can be where char is signed.
            while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_])))
                node.attribute += text_[at_++];
            if (node.attribute.empty()) return std::nullopt;
            // Only "=", ">=" and "<=" get through: after a lone ">" or "<" the "=" is still
            // required.
            if (Take('>'))
                node.type = ">";
            else if (Take('<'))
                node.type = "<";
            if (!Take('=')) return std::nullopt;
            node.type += "=";
            std::string piece;
            while (Peek() != ')') {
                // Peek gives '\0' at the end as well as for a real NUL byte, so the end is
                // recognised by the position.
                if (at_ == text_.size()) return std::nullopt;
                const char c = text_[at_++];
                // Both characters must arrive escaped inside a value. An unescaped ")" isn't
                // refused here; it ends the value, and what follows it then fails or changes the
                // tree.
                if (c == '(' || c == '\0') return std::nullopt;
                if (c == '*') {
                    // A wildcard makes sense only in an equality, not in an ordering comparison.
                    if (node.type != "=") return std::nullopt;
                    node.pieces.push_back(piece);
                    piece.clear();
                } else if (c == '\\') {
                    // at_ never exceeds the size, so the subtraction can't wrap. Checking both
                    // digits first also keeps stoi from throwing or from stopping after one digit.
                    if (text_.size() - at_ < 2 ||
                        !std::isxdigit(static_cast<unsigned char>(text_[at_])) ||
                        !std::isxdigit(static_cast<unsigned char>(text_[at_ + 1])))
                        return std::nullopt;
                    // "\2a" becomes 42, the star, added as plain text. Values above 127 turn back
                    // into single bytes, so escaped UTF-8 is put together again.
                    piece += static_cast<char>(
                        std::stoi(std::string(text_.substr(at_, 2)), nullptr, 16));
                    at_ += 2;
                } else {
                    piece += c;
                }
            }
            // The last piece is stored even when empty, so there is always one piece more than
            // there are wildcards.
            node.pieces.push_back(piece);
            // Between two wildcards there must be a value.
            for (std::size_t i = 1; i + 1 < node.pieces.size(); ++i)
                if (node.pieces[i].empty()) return std::nullopt;
        }
        if (!Take(')')) return std::nullopt;
        return node;
    }
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    // Moves the cursor only on a match, which lets a caller try one character after another.
    bool Take(char c) {
        if (Peek() != c || at_ == text_.size()) return false;
        ++at_;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The name a name term was made of: its pieces joined by blanks, without the
// closing wildcard.
std::string TypedName(const Node& term) {
    // Expects an item node, whose pieces are never empty. "O'Kelly*(jr)*" has the pieces
    // "O'Kelly", "(jr)" and "", and gives "O'Kelly (jr)".
    EXPECT_GE(term.pieces.size(), 2u);
    EXPECT_EQ(term.pieces.back(), "");
    std::string name;
    for (std::size_t i = 0; i + 1 < term.pieces.size(); ++i)
        name += (i ? " " : "") + term.pieces[i];
    return name;
}

TEST(QueryFilter, TypedNamesComeBackThroughAStrictReaderAndTheUrl) {
    // "x)(white=*" would add a term of its own if it went out unescaped. The split literal keeps
    // the "e" from being read as a further hex digit of \xB1, and the explicit length 8 keeps the
    // bytes after the NUL.
    const std::string names[] = {
        "Fischer",
        "O'Kelly (jr)",
        "a*b",
        "back\\slash",
        "Tom & Jerry",
        "#1 seed",
        "M\xC3\xBCller",
        "N\xC3\xBA\xC3\xB1"
        "ez?",
        "50% (or more)",
        "x)(white=*",
        std::string("nul\0byte", 8),
        "Caf\xE9",  // Windows-1252, read as "Café"
    };
    const chess::GuiPosition board = After("");
    for (const std::string& name : names) {
        // Names the input in every failure, including those raised inside TypedName.
        SCOPED_TRACE(name);
        SearchFilter filter;
        filter.white = name;
        filter.event = name;
        // The year adds a third term whose place is known, so a name that broke out of its value
        // would upset the count or the order.
        filter.yearFrom = 1900;
        const std::u16string text = BuildQueryFilter(filter, board);
        // Kept in a variable because the reader only views it.
        const std::string utf8 = Utf8(text);
        const auto tree = StrictFilterReader(utf8).Read();
        ASSERT_TRUE(tree) << utf8;
        ASSERT_EQ(tree->op, '&');
        ASSERT_EQ(tree->children.size(), 3u);
        const Node& either = tree->children[0];
        ASSERT_EQ(either.op, '|');
        ASSERT_EQ(either.children.size(), 2u);
        // The filter carries decoded text, so the expectation takes the same way: the single byte
        // E9 is compared as the two UTF-8 bytes of "é".
        const std::string expected = Utf8(chess::DecodeText(name));
        EXPECT_EQ(either.children[0].attribute, "white");
        EXPECT_EQ(TypedName(either.children[0]), expected);
        EXPECT_EQ(either.children[1].attribute, "black");
        EXPECT_EQ(TypedName(either.children[1]), expected);
        EXPECT_EQ(tree->children[1].attribute, "site");
        EXPECT_EQ(TypedName(tree->children[1]), expected);
        EXPECT_EQ(tree->children[2].attribute, "date");
        EXPECT_EQ(tree->children[2].type, ">=");

        // The URL: fixed parts, then only unreserved characters and escapes.
        const std::string url =
            RequestUrl(*ParseServiceHost("chess.example.org:8620"), SearchRequestTarget(text));
        const std::string head =
            "http://chess.example.org:8620/scripts/server.dll?ldapsearchpocket?";
        // The cuts below rely on this head and this ending, so a mismatch must stop the test here.
        ASSERT_TRUE(url.starts_with(head));
        ASSERT_TRUE(url.ends_with("@@@"));
        const std::string code = url.substr(head.size(), 3);
        // Six characters besides the head are not filter text: the three of the check code and the
        // closing "@@@".
        const std::string encoded = url.substr(head.size() + 3, url.size() - head.size() - 6);
        for (const char c : encoded)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                        std::string("-._~%").find(c) != std::string::npos)
                << c;
        // The loop above lets any "%" pass; decoding proves that each one starts a complete
        // escape.
        const auto decoded = PercentDecode(encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, utf8);
        // The code is computed from the filter text before percent encoding.
        EXPECT_EQ(code, RequestCheckCode(text));
    }
}

TEST(QueryFilter, EmptyFilterTextStillMakesARequest) {
    // With no filter text the check code stands directly before "@@@".
    EXPECT_EQ(SearchRequestTarget(u""),
              "/scripts/server.dll?ldapsearchpocket?" + RequestCheckCode(u"") + "@@@");
}

TEST(QueryFilter, TreeRequestCarriesSideAndEncodedText) {
    const std::string text = "TjWN\\_{yYO|WkFb_o]";
    // White to move is sent as 0 and Black as 1, in front of the text. The underscore is
    // unreserved and stays as it is.
    EXPECT_EQ(TreeRequestTarget(true, text),
              "/velmora/chessext.dll?readtree?0TjWN%5C_%7ByYO%7CWkFb_o%5D");
    EXPECT_EQ(TreeRequestTarget(false, "abc"), "/velmora/chessext.dll?readtree?1abc");
    // Lower-case hex digits, as in %7c, are accepted although the encoder writes upper case.
    EXPECT_EQ(PercentDecode("TjWN%5C_%7ByYO%7cWkFb_o%5D"),
              std::optional<std::string>("TjWN\\_{yYO|WkFb_o]"));
    // A cut-off escape and a digit that isn't hexadecimal make the whole decoding fail.
    EXPECT_FALSE(PercentDecode("%5"));
    EXPECT_FALSE(PercentDecode("%G0"));
}

}  // namespace
}  // namespace velmora::online
