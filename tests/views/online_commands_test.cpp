// Edit › Search Online through the main frame against a local test server:
// the form the frame opens, the request it sends, the results opened and
// listed, and the Statistics table whose chosen row is played on the board.
#include <gtest/gtest.h>

#include <cstdlib>

#include "online/online_protocol.h"
#include "online/percent_encoding.h"
#include "support/http_test_server.h"
#include "views/frame_fixture.h"

namespace velmora::views::testing {
namespace {

// Each test prepares what the fake dialogs will answer, triggers the menu command, and then reads
// back what the frame recorded, sent and opened. The fixture's server answers by path alone: the
// search path gets two fixed games and the end marker, and any other path gets a two-row move
// table. Since the reply ignores the query, the query is checked separately from the targets the
// server has logged. The dialog answer must be set before Trigger, because the whole exchange has
// finished by the time the checks run.
std::string TwoGames() {
    return "[Event \"World Championship\"]\r\n[Site \"St. Louis\"]\r\n[Date \"1886.03.26\"]\r\n"
           "[White \"Steinitz,William\"]\r\n[Black \"Zukertort,Johannes\"]\r\n[Result \"1-0\"]"
           "\r\n\r\n1. d4 d5 1-0\r\n\r\n"
           "[Event \"World Championship\"]\r\n[Site \"New Orleans\"]\r\n[Date \"1886.03.29\"]\r\n"
           "[White \"Zukertort,Johannes\"]\r\n[Black \"Steinitz,William\"]\r\n[Result \"0-1\"]"
           "\r\n\r\n1. e4 e5 0-1\r\n\r\n";
}

class OnlineCommands : public FrameFixture {
  protected:
    OnlineCommands()
        : server([this](const httplib::Request& request, httplib::Response& response) {
              const bool search = request.path == online::protocol::SearchPath;
              // The rows arrive with e4 first although it has fewer games: 10 + 5 + 3 = 18 against
              // 8 + 8 + 4 = 20 for d4. A table shown in the order received would therefore fail
              // the Statistics test.
              response.set_content(search
                                       ? TwoGames() + std::string(online::protocol::SearchEndMarker)
                                       : std::string("e4 x 2600 2550 10 5 3 2500 2450\r\n"
                                                     "d4 x 2500 2500 8 8 4 2550 2500\r\n</body>"),
                                   "text/plain");
          }) {
        // The test server is on this machine: no proxy of the environment between.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
        platform.onlineHost = server.Host();
    }

    // As a member of the derived fixture it is built after the base's platform, whose address the
    // constructor body then sets, and it is destroyed before the base.
    test_support::HttpTestServer server;
};

TEST_F(OnlineCommands, SearchOnlineFindsAndListsGamesByPlayerAndYear) {
    database::SearchFilter filter;
    filter.white = "Steinitz";
    // Equal bounds make a single year, which the request carries as date=1886.* and not as a
    // range.
    filter.yearFrom = filter.yearTo = 1886;
    dialogs.searchGames = dialogs::SearchGamesResult{true, false, filter};
    Trigger(ID_EDIT_SEARCH_ONLINE);

    ASSERT_EQ(dialogs.searchRequests.size(), 1u);
    const dialogs::SearchGamesRequest& form = dialogs.searchRequests[0];
    EXPECT_EQ(form.eventLabel, catalog.Text(app::MessageKey::Site));
    // Stops the test here on null, because the next check dereferences the pointer.
    ASSERT_NE(form.players, nullptr);
    EXPECT_EQ(form.players->size(), 140u);
    EXPECT_EQ(form.events->size(), 41u);
    EXPECT_TRUE(form.offerStatistics);
    EXPECT_FALSE(form.offerCurrentPosition);  // the board shows the initial position

    const auto targets = server.Targets();
    ASSERT_EQ(targets.size(), 1u);
    // The target is logged percent-encoded, so the mask is readable only after decoding.
    const auto sent = online::PercentDecode(targets[0]);
    ASSERT_TRUE(sent.has_value());
    // The name was entered for White only, yet the mask asks for it with either colour.
    EXPECT_NE(sent->find("(&(|(white=Steinitz*)(black=Steinitz*))(date=1886.*))@@@"),
              std::string::npos)
        << *sent;

    EXPECT_EQ(database.fileName, (dir.path() / "online.pgn").string());
    EXPECT_EQ(database.NumberOfGames(), 2);
    EXPECT_EQ(dialogs.Count("SelectGame"), 1);
    EXPECT_EQ(database.searchFilter.white, "Steinitz");  // kept for the next search
}

TEST_F(OnlineCommands, StatisticsShowsTheTreeAndPlaysTheChosenRow) {
    dialogs.searchGames = dialogs::SearchGamesResult{true, true, {}};
    // Rows count from 0 in the sorted table, so 1 means 1.e4; the same index in the unsorted reply
    // would play d4.
    dialogs.treeRow = 1;
    Trigger(ID_EDIT_SEARCH_ONLINE);
    // Sorted by N: d4 (20 games) before e4 (18).
    EXPECT_EQ(dialogs.treeCells, (std::vector<std::u16string>{u"1.d4", u"1.e4"}));
    EXPECT_EQ(CurrentSan(), "e4");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "online.tmp"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(OnlineCommands, AnEmptyFormAsksForCriteriaAndSendsNothing) {
    dialogs.searchGames = dialogs::SearchGamesResult{true, false, {}};
    Trigger(ID_EDIT_SEARCH_ONLINE);
    EXPECT_TRUE(server.Targets().empty());
    EXPECT_EQ(dialogs.messages,
              (std::vector<std::u16string>{catalog.Text(app::MessageKey::EnterSearchMask)}));
    EXPECT_TRUE(database.fileName.empty());
}

}  // namespace
}  // namespace velmora::views::testing
