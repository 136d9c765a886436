// The service's filter parser, its wildcard matching and the evaluation of
// filters over the games of a small database.
#include "filter.h"

#include <gtest/gtest.h>

#include "hostile_filters.h"
#include "online/position_code.h"
#include "server_test_support.h"
#include "text_match.h"

namespace velmora::server {
namespace {

using testing::Game;
using testing::StoreOf;

// A compact picture of a parsed filter, to compare with.
std::string Shape(const FilterNode& n) {
    // Both tables are indexed by the enum values, so their order must follow FilterOp and the
    // attribute enum; a value added there needs its text at the same place here.
    const char* ops[] = {"&", "|", "!", "=", "~", "?", ">=", "<="};
    const char* attributes[] = {"white", "black", "site",   "event", "date",
                                "elow",  "elob",  "result", "ps"};
    std::string s = "(";
    s += ops[static_cast<int>(n.op)];
    // Relies on the combining operators And, Or and Not coming first in the enum. They have
    // children, the others an attribute.
    if (n.op <= FilterOp::Not) {
        for (const FilterNode& c : n.children) s += Shape(c);
    } else {
        s += attributes[static_cast<int>(n.attribute)];
        if (n.op == FilterOp::Substring) {
            // Each piece gets its own brackets so that empty ones stay visible: "abc*" is [abc][],
            // where the empty last piece means that anything may follow.
            for (const std::string& p : n.pieces) s += "[" + p + "]";
        } else if (n.op != FilterOp::Present) {
            s += "[" + n.value + "]";
        }
    }
    return s + ")";
}

TEST(Filter, ReadsTheFormsTheClientWrites) {
    // A backslash and two hex digits stand for one byte, and a star written that way is an
    // ordinary character, not a wildcard. That case gives its length, 18, because the text holds a
    // zero byte at which a plain literal would end. The last case shows that after the first
    // equals sign, further operators belong to the value.
    const std::pair<std::string, std::string> cases[] = {
        {"(white=abc*)", "(~white[abc][])"},
        {"(|(white=van*der*)(black=van*der*))", "(|(~white[van][der][])(~black[van][der][]))"},
        {"(&(date>=1990)(date<=1996))", "(&(>=date[1990])(<=date[1996]))"},
        {"(date=1990.*)", "(~date[1990.][])"},
        {"(&(&(elow>=2400)(elow<=2600))(&(elob>=2400)(elob<=2600)))",
         "(&(&(>=elow[2400])(<=elow[2600]))(&(>=elob[2400])(<=elob[2600])))"},
        {"(|(result=1-0)(result=1/2-1/2)(result=0-1))",
         "(|(=result[1-0])(=result[1/2-1/2])(=result[0-1]))"},
        {"(ps=abc\\5cd)", "(=ps[abc\\d])"},
        {"(White=a\\2a\\28\\29\\00b*)", std::string("(~white[a*()\0b][])", 18)},
        {"(!(site=*))", "(!(?site))"},
        {"(event=*Open*)", "(~event[][Open][])"},
        {"(site=x=y&z|!)", "(=site[x=y&z|!])"},
    };
    for (const auto& [text, shape] : cases) {
        const FilterParse parse = ParseFilter(text);
        ASSERT_TRUE(parse.Ok()) << text << ": " << parse.error;
        EXPECT_EQ(Shape(*parse.filter), shape) << text;
    }
    // Empty text is valid and gives no filter node, which the store is handed as a null pointer
    // and takes as all games.
    EXPECT_TRUE(ParseFilter("").Ok());
    EXPECT_FALSE(ParseFilter("").filter);
}

TEST(Filter, RefusesWhatIsNoFilterOrTooMuch) {
    for (const std::string& text : testing::RefusedFilters())
        EXPECT_FALSE(ParseFilter(text).Ok()) << text;
}

// Only acceptance is checked here, not what the values are read as.
TEST(Filter, ReadsHostileValuesAsValues) {
    for (const std::string& text : testing::AcceptedHostileFilters())
        EXPECT_TRUE(ParseFilter(text).Ok()) << text << ": " << ParseFilter(text).error;
}

TEST(Filter, WildcardPiecesMatchInOrder) {
    // The first piece must begin the text and the last must end it; those between are looked for
    // in order, and an empty piece at either end leaves that end open. So "derevan" fails because
    // it does not begin with "van", and a single piece must equal the whole text. In the last
    // case, trying every placement of the repeated pieces before giving up on the "b" would take
    // very long.
    const std::tuple<std::string, std::vector<std::string>, bool> cases[] = {
        {"van der wiel", {"van", "der", ""}, true},
        {"vanderwiel", {"van", "der", ""}, true},
        {"van wiel", {"van", "der", ""}, false},
        {"derevan", {"van", "der", ""}, false},
        {"capablanca, jose raul", {"capablanca", ""}, true},
        {"abc", {"", "b", ""}, true},
        {"abc", {"", "c"}, true},
        {"abc", {"a", "bc"}, true},
        {"ab", {"ab", "b"}, false},  // initial and final may not overlap
        {"abc", {"abc"}, true},
        {"abcd", {"abc"}, false},
        {std::string(300, 'a'), {"", "a", "a", "a", "a", "a", "a", "a", "b", ""}, false},
    };
    for (const auto& [text, pieces, expected] : cases)
        EXPECT_EQ(MatchesPieces(text, pieces), expected) << text;
}

class FilterOnGames : public ::testing::Test {
  protected:
    void SetUp() override {
        // The gaps matter to the tests: game 2 has only a year and no rating for Black, game 3 no
        // date and no ratings, game 4 a bare year, no rating for White and an open result. The
        // expected lists use the numbers 1 to 4, so new games belong at the end.
        test_support::WriteBytes(
            path_,
            Game("Tal, Mikhail", "Fischer, Robert", "1960.05.01", "1-0", "1. e4 e5", 2600, 2650,
                 "Leipzig", "Olympiad") +
                Game("Fischer, Robert", "Tal, Mikhail", "1962.??.??", "1/2-1/2", "1. e4 c5", 2700,
                     0, "Curacao", "Candidates") +
                Game("Van der Wiel, John", "Tal, Mikhail", "????.??.??", "0-1", "1. d4 d5") +
                Game("Müller, Jörg", "Ünal, Ali", "1985", "*", "1. e4 e5", 0, 2300, "Zürich"));
        store_ = StoreOf(path_);
        ASSERT_TRUE(store_);
    }
    // The numbers (from 1) of the games the filter matches, in file order.
    std::vector<std::uint64_t> Games(const std::string& filter) {
        const FilterParse parse = ParseFilter(filter);
        EXPECT_TRUE(parse.Ok()) << filter << ": " << parse.error;
        std::vector<GameHit> hits;
        EXPECT_EQ(store_->FindGames(parse.filter ? &*parse.filter : nullptr, 100,
                                    Clock::now() + std::chrono::seconds(10), hits),
                  StoreStatus::Ok);
        std::vector<std::uint64_t> games;
        // The store counts games from 0.
        for (const GameHit& h : hits) games.push_back(h.game + 1);
        // FindGames delivers the newest games first, so the numbers are sorted to compare them in
        // file order.
        std::sort(games.begin(), games.end());
        return games;
    }

    // The order of the members matters: path_ is made from dir_, and store_ is destroyed before
    // the directory with its file goes away.
    test_support::TempDir dir_{"velmora-server"};
    std::string path_ = dir_.File("games.pgn");
    std::unique_ptr<PgnGameStore> store_;
};

TEST_F(FilterOnGames, AttributesCaseAndMissingValues) {
    using V = std::vector<std::uint64_t>;
    // A comparison with a missing value is neither true nor false, and Not leaves it so: game 3
    // has no date and is in neither date<=1961 nor its negation. The presence test is plainly
    // false for it, so its negation does find game 3. An escaped star asks for the result "*",
    // where a bare one would ask for any result.
    const std::pair<const char*, V> cases[] = {
        {"", V{1, 2, 3, 4}},
        {"(white=tal*)", V{1}},
        {"(|(white=Tal*)(black=Tal*))", V{1, 2, 3}},
        {"(white=van*der*)", V{3}},
        {"(white=M\xC3\xBCller*)", V{4}},
        {"(white=m\xC3\xBC*)", V{4}},  // only ASCII letters are folded
        {"(black=\xC3\x9Cnal*)", V{4}},
        {"(site=Z\xC3\xBCrich*)", V{4}},
        {"(event=Cand*)", V{2}},
        {"(date>=1961)", V{2, 4}},
        {"(date<=1961)", V{1}},  // no date: neither before nor after
        {"(!(date<=1961))", V{2, 4}},
        {"(date=1962.*)", V{2}},
        {"(date=1985.*)", V{4}},
        {"(!(date=*))", V{3}},
        {"(elow>=2650)", V{2}},
        {"(elob<=2400)", V{4}},
        {"(!(elob=*))", V{2, 3}},
        {"(|(elow>=2650)(elob>=2650))", V{1, 2}},
        {"(&(elow>=2500)(elob>=2500))", V{1}},
        {"(result=1-0)", V{1}},
        {"(result=1/2-1/2)", V{2}},
        {"(result=\\2a)", V{4}},
        {"(|(result=1-0)(result=0-1))", V{1, 3}},
        {"(&(black=Tal*)(!(result=0-1)))", V{2}},
    };
    for (const auto& [filter, games] : cases) EXPECT_EQ(Games(filter), games) << filter;
}

TEST_F(FilterOnGames, PositionTermFindsTheGamesThroughThePlacement) {
    chess::GuiPosition p;
    p.SetStartPosition();
    chess::GuiMove move;
    ASSERT_TRUE(chess::ReadMoveText(p, "e4", move));
    p.MakeMove(move);
    const std::string afterE4 = *online::PositionTextBytes(p, online::PositionForm::Short);
    std::string escaped;
    // A backslash in the position text would be read as the start of an escape, so it is sent as
    // \5c.
    for (const char c : afterE4) escaped += c == '\\' ? std::string("\\5c") : std::string(1, c);
    using V = std::vector<std::uint64_t>;
    // Games 1, 2 and 4 begin with e4 and game 3 with d4, so the position term can be checked alone
    // and then inside And, Or and Not.
    EXPECT_EQ(Games("(ps=" + escaped + ")"), (V{1, 2, 4}));
    EXPECT_EQ(Games("(&(ps=" + escaped + ")(white=F*))"), V{2});
    EXPECT_EQ(Games("(|(ps=" + escaped + ")(white=V*))"), (V{1, 2, 3, 4}));
    EXPECT_EQ(Games("(!(ps=" + escaped + "))"), V{3});
    // A value that is no position of these games parses and finds nothing; it is not an error.
    EXPECT_EQ(Games("(ps=" + std::string(4, '?') + ")"), V{});
}

TEST_F(FilterOnGames, NewestFirstAndAtMostTheLimit) {
    std::vector<GameHit> hits;
    ASSERT_EQ(store_->FindGames(nullptr, 3, Clock::now() + std::chrono::seconds(10), hits),
              StoreStatus::Ok);
    std::vector<std::uint64_t> order;
    for (const GameHit& h : hits) order.push_back(h.game + 1);
    // The order decides which games the limit keeps: the one dropped is game 3, which has no date,
    // and not game 4, the last in the file.
    EXPECT_EQ(order, (std::vector<std::uint64_t>{4, 2, 1}));  // 1985, 1962, 1960; no date last
    hits.clear();
    EXPECT_EQ(store_->FindGames(nullptr, 10, Clock::now() - std::chrono::seconds(1), hits),
              StoreStatus::Ok);  // four games end before the first deadline check
}

}  // namespace
}  // namespace velmora::server
