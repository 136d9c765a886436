// The suggested names, and velmora-pgn's online commands against a local
// test server: what they print and their exit status.
#include <gtest/gtest.h>

#include <set>

#include "online/name_suggestions.h"
#include "online/online_protocol.h"
#include "support/command.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace velmora::online {
namespace {

using test_support::HttpTestServer;
using test_support::Lines;
using test_support::ReadBytes;
using test_support::RunCommand;
using test_support::ShellQuote;
using test_support::TempDir;

TEST(NameSuggestions, MastersAsSurnameCommaGivenAndTheSites) {
    const NameSuggestions& names = OnlineNameSuggestions();
    ASSERT_EQ(names.players.size(), SuggestedPlayerCount);
    std::set<std::string> distinct;
    for (const std::string& name : names.players) {
        EXPECT_LE(name.size(), MaxSuggestedNameLength) << name;
        const std::size_t comma = name.find(',');
        // Asserted because the checks below count from the comma. In "Surname,Given" it is at 7,
        // the next character at 8 is a letter, and the length is 13: one comma, text on both sides
        // and no space after it.
        ASSERT_NE(comma, std::string::npos) << name;
        EXPECT_EQ(name.find(',', comma + 1), std::string::npos) << name;
        EXPECT_GT(comma, 0u) << name;
        EXPECT_LT(comma + 1, name.size()) << name;
        EXPECT_NE(name[comma + 1], ' ') << name;
        // Printable ASCII only. A byte above 0x7F fails whether char is signed or not.
        for (const char c : name) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << name;
        distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), names.players.size());
    EXPECT_EQ(names.sites.size(), SuggestedSiteCount);
    EXPECT_EQ(names.sites.front(), "Hastings");
    // With the first and last names this pins the order: an entry moved across this place shows
    // even if the count still fits.
    EXPECT_EQ(names.sites[23], "Rom");
    EXPECT_EQ(names.sites.back(), "Sofia");

    // The index's shape: names ended by zero bytes, each list by an empty one.
    const std::string runs = EncodeNameRuns(names);
    std::size_t zeros = 0;
    for (const char c : runs) zeros += c == '\0';
    // One zero ends each name, and one more ends each of the two lists.
    EXPECT_EQ(zeros, SuggestedPlayerCount + SuggestedSiteCount + 2);
    // The length is given because a string built from the literal alone would stop at its first
    // zero: five letters and two zeros make 7.
    EXPECT_TRUE(runs.ends_with(std::string("Sofia\0\0", 7)));
    // The end of the last player and the end of the player list, followed at once by the first
    // site: 2 + 8 + 1 bytes.
    EXPECT_NE(runs.find(std::string("\0\0Hastings\0", 11)), std::string::npos);
}

class OnlineCliTest : public ::testing::Test {
  protected:
    // The handler reads the guarded members anew for each request, so a test changes the next
    // answer by assigning to them. The status is set for every path, and a failing status still
    // carries its body.
    OnlineCliTest()
        : server_([this](const httplib::Request& request, httplib::Response& response) {
              response.status = status_.Get();
              if (request.path == protocol::SearchPath)
                  response.set_content(search_.Get(), "text/plain");
              if (request.path == protocol::TreePath)
                  response.set_content(tree_.Get(), "text/plain");
          }) {}

    // The error stream goes to a file, which leaves only standard output in the result. Each run
    // overwrites that file, so Errors() speaks of the latest run.
    test_support::CommandRun Run(const std::string& arguments) {
        return RunCommand(
            ShellQuote(std::string(VELMORA_BINARY_DIR) + "/tools/velmora-pgn/velmora-pgn") + " " +
            arguments + " 2>" + ShellQuote(dir_ / "stderr"));
    }
    std::string Errors() const { return ReadBytes(dir_ / "stderr"); }

    TempDir dir_{"velmora-online-cli"};
    test_support::Guarded<int> status_ = 200;
    test_support::Guarded<std::string> search_ = std::string(
        "[Event \"a\"]\r\n[White \"X\"]\r\n[Black \"Y\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 "
        "1-0\r\n\r\n"
        "[Event \"b\"]\r\n[White \"Y\"]\r\n[Black \"X\"]\r\n[Result \"0-1\"]\r\n\r\n1. d4 "
        "0-1\r\n\r\n"
        "LDAP: end searching");
    test_support::Guarded<std::string> tree_ =
        std::string("e4 x 2600 2550 10 5 3 2500 2450\nNf3 x 2500 2500 20 5 5 2400 2400\n</body>");
    // Declared last, so that it is destroyed first: its handler uses the members above.
    HttpTestServer server_;
};

TEST_F(OnlineCliTest, SearchSavesTheGamesAndPrintsTheirNumber) {
    const std::string out = (dir_ / "found.pgn").string();
    const auto run = Run("online-search " + server_.Host() + " " + ShellQuote(out) +
                         " --white 'Müller & Co' --site Hastings --year-from 1895 --result 1-0,0-1"
                         " --fen '4k3/8/8/8/8/8/8/4K3 w - - 0 1'");
    EXPECT_EQ(run.status, 0) << Errors();
    EXPECT_EQ(run.out, "2\n");
    const std::string answer = search_.Get();
    // The 19 bytes cut off are the end marker; the blank line after the last game stays in the
    // file.
    EXPECT_EQ(ReadBytes(out), answer.substr(0, answer.size() - 19));
    const std::string target = server_.Targets().back();
    // Percent-encoded pieces of the filter. "Müller & Co" is sent as "Müller*&*Co*": each space
    // becomes a star, one more is added at the end, and ü travels as its two UTF-8 bytes.
    for (const char* part :
         {"white%3DM%C3%BCller%2A%26%2ACo%2A", "site%3DHastings%2A", "date%3E%3D1895", "%28ps%3D"})
        EXPECT_NE(target.find(part), std::string::npos) << part << " in " << target;
}

TEST_F(OnlineCliTest, SearchExitStatusForNothingFoundAndForFailures) {
    const std::string out = ShellQuote(dir_ / "found.pgn");
    // A complete answer with no games before the marker: status 1, as opposed to 2 for a request
    // that failed.
    search_ = "LDAP: end searching";
    EXPECT_EQ(Run("online-search " + server_.Host() + " " + out + " --black Tal").status, 1);
    EXPECT_NE(Errors().find("No games found."), std::string::npos);
    status_ = 500;
    EXPECT_EQ(Run("online-search " + server_.Host() + " " + out + " --black Tal").status, 2);
    EXPECT_NE(Errors().find("Could not connect"), std::string::npos);
    EXPECT_EQ(Run("online-search " + server_.Host() + " " + out).status, 2);  // nothing to search
    EXPECT_EQ(Run("online-search 'host/x' " + out + " --black Tal").status, 2);
    EXPECT_EQ(Run("online-search " + server_.Host() + " " + out + " --fen 'not a fen'").status, 2);
    EXPECT_EQ(Run("online-search " + server_.Host() + " " + out + " --colour x").status, 2);
}

TEST_F(OnlineCliTest, TreePrintsTheTenColumnsByN) {
    const auto run = Run("online-tree " + server_.Host());
    EXPECT_EQ(run.status, 0) << Errors();
    // N is the sum of the three results, and the larger N comes first although e4 was sent first.
    // For Nf3 that is 20 + 5 + 5 = 30 and (20 + 2.5) / 30 = 75.0%; for e4 it is 18 and 12.5 / 18 =
    // 69.4%.
    EXPECT_EQ(Lines(run.out),
              (std::vector<std::string>{"Nf3\t30\t75.0%\t2400\t2500\t20\t5\t5\t2400\t2500",
                                        "e4\t18\t69.4%\t2500\t2600\t10\t5\t3\t2450\t2550"}));
    EXPECT_NE(server_.Targets().back().find("readtree?0"), std::string::npos);

    // The same numbers as for e4, now with Black to move. The row is turned to Black's side: the
    // results read 3, 5, 10, the score is (3 + 2.5) / 18 = 30.6%, and the two pairs of ratings
    // change places.
    tree_ = "e5 x 2600 2550 10 5 3 2500 2450 </body>";
    const auto black = Run("online-tree " + server_.Host() +
                           " 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1'");
    EXPECT_EQ(black.status, 0) << Errors();
    EXPECT_EQ(black.out, "e5\t18\t30.6%\t2450\t2550\t3\t5\t10\t2500\t2600\n");
    EXPECT_NE(server_.Targets().back().find("readtree?1"), std::string::npos);
}

TEST_F(OnlineCliTest, TreeExitStatusForNothingFoundAndForFailures) {
    tree_ = "</body>";
    EXPECT_EQ(Run("online-tree " + server_.Host()).status, 1);
    EXPECT_NE(Errors().find("not found"), std::string::npos);
    // e4 can be played from the starting position and Nf6 cannot. The legal row is still printed
    // and the status stays 0; the other is reported on the error stream only.
    tree_ = "e4 x 1 1 1 1 1 1 1\nNf6 x 1 1 1 1 1 1 1\n</body>";
    const auto partial = Run("online-tree " + server_.Host());
    EXPECT_EQ(partial.status, 0);
    EXPECT_EQ(Lines(partial.out).size(), 1u);
    EXPECT_NE(Errors().find("Illegal Move sent!"), std::string::npos);
    status_ = 404;
    EXPECT_EQ(Run("online-tree " + server_.Host()).status, 2);
    EXPECT_EQ(Run("online-tree " + server_.Host() + " '8/8/8/8/8/8/8/8 w - - 0 1'").status, 2);
}

}  // namespace
}  // namespace velmora::online
