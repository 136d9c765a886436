// The translation of filters into SQL, without a database: the statement's
// text is made of the translator's own pieces whatever the filter holds,
// and the values travel as parameters, folded as the PGN store folds them.
#include "sql_filter.h"

#include <gtest/gtest.h>

#include <regex>

#include "game_facts.h"
#include "hostile_filters.h"
#include "online/position_code.h"

namespace velmora::server {
namespace {

// Follows filters from their text through ParseFilter to SqlCondition, which returns the condition
// and puts the values into the pg::Params it is given. The tests read both sides, since a
// placeholder such as $1 means nothing without the parameter at that place. LonePositionKey and
// LikePattern are also checked directly.
std::string ParameterText(const pg::Params& params, int i) {
    // The length is passed because a value may hold a zero byte: "ab\0" has three bytes, and
    // reading up to the terminator would give two.
    return std::string(params.Values()[static_cast<std::size_t>(i)],
                       static_cast<std::size_t>(params.Lengths()[i]));
}

std::string Translated(const std::string& filter, pg::Params& params) {
    const FilterParse parse = ParseFilter(filter);
    EXPECT_TRUE(parse.Ok()) << filter << ": " << parse.error;
    // A filter that failed to parse gives an empty text, so the test reports it and goes on
    // without dereferencing an empty result.
    return parse.filter ? SqlCondition(*parse.filter, params) : "";
}

TEST(SqlFilter, ValuesNeverReachTheStatementText) {
    // Column names, placeholders, operators and the words of the pieces.
    const std::regex fixedPieces(R"(^[A-Za-z0-9_ .()$<>=&]*$)");
    for (const std::string& filter : testing::AcceptedHostileFilters()) {
        pg::Params params;
        const std::string sql = Translated(filter, params);
        // The pattern has no quote, semicolon, backslash or percent sign, so a value holding one
        // would show up in the statement. Plain letters would pass here; the exact texts in the
        // next test cover those.
        EXPECT_TRUE(std::regex_match(sql, fixedPieces)) << filter << " -> " << sql;
        // One placeholder per parameter, numbered from 1.
        const auto placeholder = [](int i) { return '$' + std::to_string(i); };
        for (int i = 1; i <= params.Count(); ++i)
            EXPECT_NE(sql.find(placeholder(i)), std::string::npos) << filter;
        // With two parameters, $1 and $2 must occur and $3 must not.
        EXPECT_EQ(sql.find(placeholder(params.Count() + 1)), std::string::npos);
    }
}

TEST(SqlFilter, TermsBecomeComparisonsWithFoldedParameters) {
    struct Case {
        const char* filter;
        const char* sql;
        std::vector<std::string> texts;  // the byte parameters
    };
    // In the site row the filter's \25 stands for a percent sign, which the pattern must escape as
    // \%, while the outer stars become bare % wildcards. A value without a star is compared with =
    // and needs no pattern.
    const Case cases[] = {
        {"(white=Tal, M*)", "(g.white LIKE $1)", {"tal, m%"}},
        {"(black=x'; DROP TABLE t; --)", "(g.black = $1)", {"x'; drop table t; --"}},
        {"(site=*50\\25_off*)", "(g.site LIKE $1)", {"%50\\%\\_off%"}},
        {"(event>=Ab\\00)", "(g.event >= $1)", {std::string("ab\0", 3)}},
        {"(&(date<=1927)(!(white=*)))",
         "((g.date <= $1) AND (NOT (g.white IS NOT NULL)))",
         {"1927"}},
        {"(|(elow>=2700)(elob=2700))", "((g.white_elo >= $1) OR (g.black_elo = $2))", {}},
    };
    for (const Case& c : cases) {
        pg::Params params;
        EXPECT_EQ(Translated(c.filter, params), c.sql) << c.filter;
        // Only the listed texts are compared; the rating row lists none, so its parameters are
        // checked just through their placeholders.
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(ParameterText(params, static_cast<int>(i)), c.texts[i]) << c.filter;
    }
    // A position text that is no position code matches nothing, and needs
    // no parameter; "ps=*" matches every game.
    pg::Params none;
    EXPECT_EQ(Translated("(ps=\\00)", none), "FALSE");
    EXPECT_EQ(Translated("(ps=*)", none), "TRUE");
    EXPECT_EQ(none.Count(), 0);
}

TEST(SqlFilter, OnlyAPositionTermAloneIsAskedOfThePositionIndex) {
    chess::GuiPosition start;
    start.SetStartPosition();
    const std::string text = *online::PositionTextBytes(start, online::PositionForm::Short);
    std::string escaped;
    for (const char c : text) {
        // These four characters have a meaning in filter syntax, so a position byte that equals
        // one is written as a hex escape: "(" becomes \28.
        if (c == '(' || c == ')' || c == '*' || c == '\\') {
            char hex[4];
            // Without the cast a negative char would be widened to eight hex digits and cut off by
            // the four-byte buffer.
            std::snprintf(hex, sizeof hex, "\\%02x", static_cast<unsigned char>(c));
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    const auto keyOf = [](const std::string& filter) {
        const FilterParse parse = ParseFilter(filter);
        EXPECT_TRUE(parse.Ok()) << filter;
        return parse.filter ? LonePositionKey(*parse.filter) : std::nullopt;
    };
    const auto key = keyOf("(ps=" + escaped + ")");
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, PlacementKey(*online::TextCode(text)));
    // Even two equal position terms joined by "or" give no key: the filter must be the single term
    // itself.
    for (const std::string& other :
         {"(&(ps=" + escaped + ")(white=a*))", "(!(ps=" + escaped + "))",
          "(|(ps=" + escaped + ")(ps=" + escaped + "))", std::string("(ps=*)"),
          std::string("(ps=\\00)"), std::string("(white=a*)")})
        EXPECT_FALSE(keyOf(other)) << other;
}

TEST(SqlFilter, LikePatternsEscapeTheirOwnCharacters) {
    // The pieces are joined with %, so an empty last piece is what leaves the pattern open at its
    // end.
    EXPECT_EQ(LikePattern({"van", "der", ""}), "van%der%");
    EXPECT_EQ(LikePattern({"", "b", ""}), "%b%");
    // The first percent sign is data and gets a backslash; the second is the wildcard between the
    // pieces.
    EXPECT_EQ(LikePattern({"50%", "_x\\"}), "50\\%%\\_x\\\\");
}

}  // namespace
}  // namespace velmora::server
