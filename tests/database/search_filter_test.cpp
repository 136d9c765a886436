// The search criteria against single headers.
#include "database/search_filter.h"

#include <gtest/gtest.h>

namespace velmora::database {
namespace {

// The defaults describe a game that carries no ratings, since 0 stands for a missing one. Ratings
// come in as int for the sake of the tables below and are narrowed to 16 bits, so they must not
// exceed 32767.
game::GameHeader Header(std::string white, std::string black, std::string date = "2000.01.01",
                        int whiteElo = 0, int blackElo = 0,
                        game::GameResult result = game::ResultWhiteWins,
                        std::string event = "Open") {
    game::GameHeader h;
    h.white = std::move(white);
    h.black = std::move(black);
    h.date = std::move(date);
    h.whiteElo = static_cast<std::int16_t>(whiteElo);
    h.blackElo = static_cast<std::int16_t>(blackElo);
    h.result = result;
    h.event = std::move(event);
    return h;
}

TEST(SearchFilter, ClearedFilterIsEmpty) {
    SearchFilter f;
    EXPECT_TRUE(f.IsEmpty());
    // It only says whose rating a range is applied to, so without a range it selects nothing.
    f.eloApplies = EloWhite;  // not a criterion by itself
    EXPECT_TRUE(f.IsEmpty());
    // One entry for each setting that must count on its own. Two are easy to get wrong:
    // ignoreColors counts when it is switched off, and eloFrom counts at 0, so an unset bound
    // needs a value other than 0.
    const struct {
        const char* name;
        void (*change)(SearchFilter&);
    } criteria[] = {
        {"white", [](SearchFilter& s) { s.white.push_back('K'); }},
        {"black", [](SearchFilter& s) { s.black.push_back('K'); }},
        {"event", [](SearchFilter& s) { s.event.push_back('K'); }},
        {"colours fixed", [](SearchFilter& s) { s.ignoreColors = 0; }},
        {"year from", [](SearchFilter& s) { s.yearFrom = 1990; }},
        {"year to", [](SearchFilter& s) { s.yearTo = 1990; }},
        {"elo from", [](SearchFilter& s) { s.eloFrom = 0; }},
        {"elo to", [](SearchFilter& s) { s.eloTo = 2000; }},
        {"white wins", [](SearchFilter& s) { s.whiteWins = 1; }},
        {"draw", [](SearchFilter& s) { s.draw = 1; }},
        {"black wins", [](SearchFilter& s) { s.blackWins = 1; }},
    };
    for (const auto& c : criteria) {
        // A new filter for each entry, so that a criterion cannot pass thanks to one set before
        // it.
        SearchFilter g;
        c.change(g);
        EXPECT_FALSE(g.IsEmpty()) << c.name;
    }
    SearchFilter position;
    position.currentPosition = 1;
    EXPECT_FALSE(position.IsEmpty());
    // With true the position is left out of the question, and this filter has nothing else set.
    EXPECT_TRUE(position.IsEmpty(true));
}

TEST(SearchFilter, NamePrefixesWithAndWithoutIgnoreColours) {
    const game::GameHeader karpovWhite = Header("Karpov, Anatoly", "Kasparov, Garry");
    const game::GameHeader karpovBlack = Header("Kasparov, Garry", "Karpov, Anatoly");
    // The two headers are the same pairing with colours reversed. For "Kasp"/"Karp" with fixed
    // colours the first fails, as its White is Karpov, and the second fits; with colours ignored
    // the swapped pair fits the first as well. The last two entries show that the match starts at
    // the beginning of the name and that a filter longer than the name does not match.
    const struct {
        const char* white;
        const char* black;
        int ignore;
        bool first, second;  // matches karpovWhite, karpovBlack
    } cases[] = {
        {"karp", "", 1, true, true},
        {"karp", "", 0, true, false},
        {"", "KARP", 0, false, true},
        {"", "karp", 1, true, true},
        {"Kasp", "Karp", 0, false, true},
        {"Kasp", "Karp", 1, true, true},
        {"Karpov, Anatoly X", "", 1, false, false},
        {"arpov", "", 1, false, false},
    };
    for (const auto& c : cases) {
        SearchFilter f;
        f.white = c.white;
        f.black = c.black;
        f.ignoreColors = c.ignore;
        EXPECT_EQ(MatchesFilter(f, karpovWhite), c.first) << c.white << "/" << c.black;
        EXPECT_EQ(MatchesFilter(f, karpovBlack), c.second) << c.white << "/" << c.black;
    }
    SearchFilter event;
    // Events follow the same rule as names: a prefix, with case ignored. "Open 2" is longer than
    // the stored "Open" and fails.
    event.event = "op";
    EXPECT_TRUE(MatchesFilter(event, karpovWhite));
    event.event = "Open 2";
    EXPECT_FALSE(MatchesFilter(event, karpovWhite));
}

TEST(SearchFilter, YearsWithUnknownMonthsAndDays) {
    // A bound of -1 is open. Bounds include their own year, so "1990.12.31" passes an upper bound
    // of 1990 and "1991.01.01" does not. An unknown year fails even with just an upper bound; read
    // as year 0 it would wrongly pass "up to 2000".
    const struct {
        int from, to;
        const char* date;
        bool matches;
    } cases[] = {
        {1990, -1, "1995.05.12", true},  {1990, -1, "1995.??.??", true},
        {1990, -1, "????.??.??", false}, {1990, -1, "", false},
        {1990, -1, "1989.12.31", false}, {-1, 1990, "1990.12.31", true},
        {-1, 1990, "1991.01.01", false}, {1995, 1995, "1995", true},
        {-1, 2000, "????.??.??", false},
    };
    for (const auto& c : cases) {
        SearchFilter f;
        f.yearFrom = c.from;
        f.yearTo = c.to;
        EXPECT_EQ(MatchesFilter(f, Header("A", "B", c.date)), c.matches)
            << c.from << "-" << c.to << " " << c.date;
    }
}

TEST(SearchFilter, RatingsWithOneSideUnknown) {
    // The range is 2600 upwards with no upper bound. For EloBoth, 2650/2600 passes because the
    // bound itself is included, and 2650/2599 fails by one point. A side with 0 does not meet the
    // range, but with EloEitherSide the other side alone is enough.
    const struct {
        int applies;
        int whiteElo, blackElo;
        bool matches;
    } cases[] = {
        {EloEitherSide, 2650, 0, true}, {EloBoth, 2650, 0, false},    {EloWhite, 2650, 0, true},
        {EloBlack, 2650, 0, false},     {EloBlack, 0, 2650, true},    {EloBoth, 2650, 2600, true},
        {EloBoth, 2650, 2599, false},   {EloEitherSide, 0, 0, false},
    };
    for (const auto& c : cases) {
        SearchFilter f;
        f.eloFrom = 2600;
        f.eloApplies = c.applies;
        EXPECT_EQ(MatchesFilter(f, Header("A", "B", "2000", c.whiteElo, c.blackElo)), c.matches)
            << c.applies << " " << c.whiteElo << "/" << c.blackElo;
    }
    // A range starting at 0 still never takes a missing rating.
    SearchFilter low;
    // By number alone 0 lies within 0 to 1000, so the missing rating has to be sorted out before
    // the comparison. The 900 below shows that the range itself works.
    low.eloFrom = 0;
    low.eloTo = 1000;
    low.eloApplies = EloWhite;
    EXPECT_FALSE(MatchesFilter(low, Header("A", "B", "2000", 0, 0)));
    EXPECT_TRUE(MatchesFilter(low, Header("A", "B", "2000", 900, 0)));
}

TEST(SearchFilter, ResultBoxes) {
    SearchFilter f;
    // Ticked boxes add up: a game passes if its result is one of them.
    f.draw = 1;
    f.blackWins = 1;
    const struct {
        game::GameResult result;
        bool matches;
    } cases[] = {{game::ResultDraw, true},
                 {game::ResultBlackWins, true},
                 {game::ResultWhiteWins, false},
                 {game::ResultUnknown, false}};
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFilter(f, Header("A", "B", "2000", 0, 0, c.result)), c.matches)
            << c.result;
    SearchFilter all;
    // Three ticked boxes are not the same as none. They ask for a known result and leave out an
    // unfinished game, while the cleared filter below accepts it, even with an empty date.
    all.whiteWins = all.draw = all.blackWins = 1;
    EXPECT_FALSE(MatchesFilter(all, Header("A", "B", "2000", 0, 0, game::ResultUnknown)));
    EXPECT_TRUE(MatchesFilter(SearchFilter(), Header("A", "B", "", 0, 0, game::ResultUnknown)));
}

}  // namespace
}  // namespace velmora::database
