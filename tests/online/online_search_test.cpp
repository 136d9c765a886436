// The two online commands end to end against a local test server: what the
// frame is asked, what is sent, which files change, and that no failure
// costs the last result or the current database.
#include "online/online_search.h"

#include <gtest/gtest.h>

#include "database/companion_files.h"
#include "database/game_io.h"
#include "online/check_code.h"
#include "online/online_files.h"
#include "online/online_protocol.h"
#include "online/percent_encoding.h"
#include "online/position_code.h"
#include "online/query_filter.h"
#include "online_test_support.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace velmora::online {
namespace {

using app::MessageKey;
using test_support::HttpTestServer;
using test_support::RawTestServer;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using testing::RecordingFrame;

// Cuts the file after `count` games. It relies on the first tag standing at offset 0: the search
// starts at offset 1, so each round lands on the start of the next game. FirstGames(2) finds the
// tags of games 2 and 3 and cuts before the latter. When the tags run out, the whole file is
// returned.
std::string FirstGames(int count) {
    const std::string all = ReadBytes(std::string(VELMORA_DATA) + "/pgn/WorldChamp1886.pgn");
    std::size_t at = 0;
    for (int i = 0; i < count && at != std::string::npos; ++i) at = all.find("[Event", at + 1);
    return all.substr(0, at == std::string::npos ? all.size() : at);
}

// The server's handler reads the answers and states only when a request arrives, so a test may
// change them up to the moment it runs its command. They are Guarded because the handler and the
// test body work on different threads.
class OnlineCommandsTest : public ::testing::Test {
  protected:
    OnlineCommandsTest()
        : server_([this](const httplib::Request& request, httplib::Response& response) {
              if (request.path == protocol::SearchPath) {
                  response.status = searchStatus_.Get();
                  response.set_content(searchAnswer_.Get(), "text/plain");
              } else if (request.path == protocol::TreePath) {
                  response.status = treeStatus_.Get();
                  response.set_content(treeAnswer_.Get(), "text/plain");
              } else {
                  response.status = 404;
              }
          }) {
        settings_.host = *ParseServiceHost(server_.Host());
        settings_.dataDirectory = dir_.path();
        // Bounds the wait on a server that sends nothing, so that such a case ends soon.
        settings_.limits.transferTimeout = std::chrono::milliseconds(2000);
        // The user's own database is the current one.
        WriteBytes(mine_, FirstGames(2));
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function, which a
        // constructor does not allow.
        EXPECT_TRUE(db_.OpenDatabase(mine_));
        game_.NewGame();
    }

    std::string ResultsFile() const { return settings_.ResultsFile().string(); }
    // The count of 2 is the FirstGames(2) written by the constructor; a change there must be made
    // here too.
    void ExpectCurrentDatabaseUnchanged() {
        EXPECT_EQ(db_.fileName, mine_);
        EXPECT_EQ(db_.NumberOfGames(), 2);
    }

    // Must stay before mine_, whose initializer already asks the directory for a path.
    TempDir dir_{"velmora-online"};
    std::string mine_ = dir_.File("mine.pgn");
    test_support::Guarded<std::string> searchAnswer_ =
        FirstGames(5) + "\r\n" + std::string(protocol::SearchEndMarker);
    // The three numbers after the ratings add up to the games of a move: 10 + 5 + 3 = 18 for e4
    // and 20 for d4. The service's order is therefore not the order the table shows.
    test_support::Guarded<std::string> treeAnswer_ =
        std::string("e4 x 2600 2550 10 5 3 2500 2450\r\nd4 x 0 0 20 0 0 0 0\r\n</body>");
    test_support::Guarded<int> searchStatus_ = 200, treeStatus_ = 200;
    // Declared after the answers and states, so it is built after them and destroyed before them;
    // the handler never meets a member that is not alive.
    HttpTestServer server_;
    OnlineSettings settings_;
    database::GameDatabase db_;
    game::ChessGame game_;
    RecordingFrame frame_;
};

TEST_F(OnlineCommandsTest, SearchSavesOpensAndListsTheGames) {
    WriteBytes(ResultsFile(), "[Event \"old\"]\r\n\r\n*\r\n");
    // An index left from the old result must not be taken for that of the new games; the count and
    // the header of game 5 below depend on it.
    WriteBytes(*database::IndexPathFor(ResultsFile()), "stale index");
    // Stands in for the user's typing: the frame runs it inside RunSearchForm, before it returns
    // the button.
    frame_.fillForm = [](SearchForm& form) {
        form.filter.Clear();
        form.filter.white = "Steinitz";
        form.filter.yearFrom = 1886;
    };
    SearchOnline(frame_, settings_, db_, game_);

    // The whole list is compared, so it also shows that no message or text appeared.
    // RequestRunning does not occur in it because the frame only counts those calls.
    EXPECT_EQ(frame_.calls,
              (std::vector<std::string>{"StopEngine", "Form", "Repaint", "RequestStarted",
                                        "RequestEnded", "GameList"}));
    // The frame copies the form before fillForm edits it, so these checks see what the command
    // offered, not what the user entered.
    ASSERT_TRUE(frame_.formShown);
    // Compares addresses: the form must point to the shared suggestion list itself.
    EXPECT_EQ(frame_.formShown->names, &OnlineNameSuggestions());
    EXPECT_EQ(frame_.formShown->thirdNameLabel, MessageKey::Site);
    EXPECT_FALSE(frame_.formShown->offerCurrentPosition);  // the board shows the start
    EXPECT_TRUE(frame_.formShown->offerStatistics);

    EXPECT_EQ(db_.fileName, ResultsFile());
    EXPECT_EQ(db_.NumberOfGames(), 5);
    EXPECT_EQ(db_.searchFilter.white, "Steinitz");  // kept for the next search
    game::GameHeader header;
    // Games are counted from 1, so 5 is the last one, the game directly before the end marker.
    ASSERT_TRUE(database::ReadGameHeader(db_, 5, header));
    EXPECT_EQ(header.white, "Zukertort, Johannes Hermann");

    const auto targets = server_.Targets();
    ASSERT_EQ(targets.size(), 1u);
    // Only the White name was entered, yet the filter asks for it with either colour; the name
    // gets a trailing asterisk and the first year becomes a lower bound.
    const std::u16string filter = u"(&(|(white=Steinitz*)(black=Steinitz*))(date>=1886))";
    // The check code is computed from the plain filter text, while the filter itself travels
    // percent-encoded behind it.
    EXPECT_EQ(targets[0], std::string("/scripts/server.dll?ldapsearchpocket?") +
                              RequestCheckCode(filter) + PercentEncode(testing::Utf8(filter)) +
                              "@@@");
}

TEST_F(OnlineCommandsTest, FailedSearchesKeepTheLastResultAndTheDatabase) {
    const std::string last = "[Event \"the last search\"]\r\n\r\n1. e4 *\r\n";
    WriteBytes(ResultsFile(), last);
    // RunOnlineSearch shows no form and takes the criteria from the database, so without this name
    // it would stop at EmptyForm before any request.
    db_.searchFilter.white = "Zukertort";
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Lives outside the loop because the request is made after arrange has returned, and the
    // server must still be there.
    std::unique_ptr<RawTestServer> raw;
    const Case cases[] = {
        {"status 500", [&] { searchStatus_ = 500; }},
        {"no end marker", [&] { searchAnswer_ = FirstGames(3); }},
        {"too large", [&] { settings_.limits.maxBytes = 1000; }},
        {"broken off",
         [&] {
             raw = std::make_unique<RawTestServer>(
                 "HTTP/1.1 200 OK\r\nContent-Length: 99999\r\n\r\n" + FirstGames(1));
             settings_.host = *ParseServiceHost(raw->Host());
         }},
        {"never answers",
         [&] {
             raw = std::make_unique<RawTestServer>("");
             settings_.host = *ParseServiceHost(raw->Host());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // A new frame for each case, so that the messages compared below are those of this case
        // alone.
        RecordingFrame frame;
        EXPECT_EQ(RunOnlineSearch(frame, settings_, db_, game_.position), SearchOutcome::Failed);
        EXPECT_EQ(frame.messages, std::vector<MessageKey>{MessageKey::CannotConnectOnline});
        EXPECT_EQ(ReadBytes(ResultsFile()), last);
        ExpectCurrentDatabaseUnchanged();
    }
}

TEST_F(OnlineCommandsTest, EmptyFormAndEmptyAnswerChangeNothing) {
    WriteBytes(ResultsFile(), "last");
    // The filter is still untouched here, which counts as an empty form; the user is told and no
    // request leaves.
    EXPECT_EQ(RunOnlineSearch(frame_, settings_, db_, game_.position), SearchOutcome::EmptyForm);
    EXPECT_EQ(frame_.messages, std::vector<MessageKey>{MessageKey::EnterSearchMask});
    EXPECT_TRUE(server_.Targets().empty());

    // "ignoreColors 0" alone is a criterion: the request goes out with an
    // empty filter text; ten bytes before the marker are no games.
    db_.searchFilter.ignoreColors = 0;
    // Two line ends of 2 bytes, the 3 of the tag and 3 blanks make the 10 bytes.
    searchAnswer_ = "\r\n<p>   \r\n" + std::string(protocol::SearchEndMarker);
    frame_.messages.clear();
    EXPECT_EQ(RunOnlineSearch(frame_, settings_, db_, game_.position), SearchOutcome::NoGames);
    EXPECT_EQ(frame_.messages, std::vector<MessageKey>{MessageKey::NoGamesFound});
    // Even an empty filter text is preceded by its check code.
    EXPECT_EQ(server_.Targets().back(),
              "/scripts/server.dll?ldapsearchpocket?" + RequestCheckCode(u"") + "@@@");
    EXPECT_EQ(ReadBytes(ResultsFile()), "last");
    ExpectCurrentDatabaseUnchanged();

    // Eleven bytes count as games (the reader then finds what there is).
    searchAnswer_ = FirstGames(1) + std::string(protocol::SearchEndMarker);
    // Has to come last: a successful search replaces the results file and the current database,
    // which the checks above require to be unchanged.
    EXPECT_EQ(RunOnlineSearch(frame_, settings_, db_, game_.position), SearchOutcome::Opened);
}

TEST_F(OnlineCommandsTest, PositionSearchLeavesLoadedGamesAtThePosition) {
    // Reach the position after 1.d4 d5 2.c4 e6 on the board.
    for (const char* san : {"d4", "d5", "c4", "e6"}) {
        // SAN is read against the position on the board, so each move must be played before the
        // next can be read.
        chess::GuiMove move;
        ASSERT_TRUE(chess::ReadMoveText(game_.position, san, move));
        game_.PlayMove(move, false);
    }
    // Here the board has left the start position, so the form must offer it; the key the form
    // carries is copied into the filter as the user's choice.
    frame_.fillForm = [](SearchForm& form) {
        EXPECT_TRUE(form.offerCurrentPosition);
        form.filter.Clear();
        form.filter.currentPosition = 1;
        form.filter.positionKey = form.currentPositionKey;
    };
    // The game goes on for two half-moves after the position searched for. Loaded to its end, it
    // would show a different position and the key check below would fail.
    searchAnswer_ =
        "[Event \"x\"]\r\n[White \"A\"]\r\n[Black \"B\"]\r\n[Result \"*\"]\r\n\r\n"
        "1. d4 d5 2. c4 e6 3. Nc3 Nf6 *\r\n\r\n" +
        std::string(protocol::SearchEndMarker);
    SearchOnline(frame_, settings_, db_, game_);
    ASSERT_EQ(db_.fileName, ResultsFile());
    // The database keeps the kind of search and the key, from which OnlineLoadOptions later works
    // out where loading stops.
    EXPECT_EQ(db_.positionSearch, 1);
    EXPECT_EQ(db_.positionKey, game_.position.PositionKey());
    const std::string ps = *PositionTextBytes(game_.position, PositionForm::Short);
    // The brackets and the equals sign are encoded together with the position text, so the whole
    // criterion is encoded before it is looked for.
    EXPECT_NE(server_.Targets().back().find(PercentEncode("(ps=" + ps + ")")), std::string::npos);

    game::ChessGame loaded;
    ASSERT_TRUE(database::LoadGame(db_, loaded, 1, OnlineLoadOptions(db_, settings_)).ok);
    EXPECT_EQ(loaded.position.PositionKey(), game_.position.PositionKey());
    // Another database is loaded from its start.
    EXPECT_FALSE(OnlineLoadOptions(database::GameDatabase(), settings_).stopAtKey);
}

TEST_F(OnlineCommandsTest, CancelledFormDoesNothing) {
    frame_.formChoice = SearchFormChoice::Cancel;
    // The form is edited although it is cancelled, to show that the entries do not reach the
    // database's filter.
    frame_.fillForm = [](SearchForm& form) { form.filter.white = "ignored"; };
    SearchOnline(frame_, settings_, db_, game_);
    EXPECT_EQ(frame_.calls, (std::vector<std::string>{"StopEngine", "Form"}));
    EXPECT_TRUE(db_.searchFilter.white.empty());
    EXPECT_TRUE(server_.Targets().empty());
}

TEST_F(OnlineCommandsTest, StatisticsShowsTheTableAndPlaysTheChosenMove) {
    frame_.formChoice = SearchFormChoice::Statistics;
    // A name in the mask brings up the message checked below, as the statistics request carries
    // only the position.
    frame_.fillForm = [](SearchForm& form) { form.filter.white = "Tal"; };
    // Picks the second row of the sorted table, which is e4.
    frame_.treeDialog = [](TreeTable& table) { return table.MoveAt(1); };
    SearchOnline(frame_, settings_, db_, game_);

    EXPECT_EQ(frame_.messages, std::vector<MessageKey>{MessageKey::MaskWillBeIgnored});
    // Sorted by N: d4 (20) before e4 (18).
    ASSERT_EQ(frame_.tableRows.size(), 2u);
    EXPECT_EQ(testing::Utf8(frame_.tableRows[0][0]), "1.d4");
    // For e4, 10 wins and 5 draws in 18 games give (10 + 2.5) / 18 = 69.4%.
    EXPECT_EQ(testing::Utf8(frame_.tableRows[1][2]), "69.4%");
    ASSERT_EQ(frame_.played.size(), 1u);
    // File and rank count from 0, so (4, 3) is e4.
    EXPECT_EQ(frame_.played[0].to, chess::MakeSquare(4, 3));  // e4
    EXPECT_FALSE(std::filesystem::exists(settings_.TreeAnswerFile()));
    // The frame records the chosen move without playing it, so game_.position is still the
    // position that was sent.
    EXPECT_EQ(server_.Targets().back(),
              "/velmora/chessext.dll?readtree?0" +
                  PercentEncode(*PositionTextBytes(game_.position, PositionForm::Full)));
    EXPECT_EQ(db_.fileName, mine_);  // the search did not run
}

TEST_F(OnlineCommandsTest, StatisticsWithoutAChoiceOrWithoutMovesPlaysNothing) {
    database::SearchFilter empty;
    // Without a treeDialog the frame returns no move, as if the user closed the table. The empty
    // filter also brings no message about an ignored mask.
    EXPECT_EQ(ShowTreeStatistics(frame_, settings_, empty, game_), TreeOutcome::Closed);
    EXPECT_TRUE(frame_.played.empty());
    EXPECT_TRUE(frame_.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(settings_.TreeAnswerFile()));

    treeAnswer_ = "Nf6 x 1 1 1 1 1 1 1 </body>";  // a Black move with White to move
    RecordingFrame frame;
    EXPECT_EQ(ShowTreeStatistics(frame, settings_, empty, game_), TreeOutcome::NotFound);
    EXPECT_EQ(frame.messages, std::vector<MessageKey>{MessageKey::PositionNotFoundOnline});
    // The refused move is named to the user, in addition to the message that the position was not
    // found.
    ASSERT_EQ(frame.texts.size(), 1u);
    EXPECT_EQ(testing::Utf8(frame.texts[0]), "Illegal Move sent!\nNf6");
    EXPECT_FALSE(std::filesystem::exists(settings_.TreeAnswerFile()));

    // A failed request leaves the last answer file as it was.
    WriteBytes(settings_.TreeAnswerFile(), "last");
    treeStatus_ = 500;
    RecordingFrame failed;
    EXPECT_EQ(ShowTreeStatistics(failed, settings_, empty, game_), TreeOutcome::Failed);
    EXPECT_EQ(failed.messages, std::vector<MessageKey>{MessageKey::CannotConnectOnline});
    // The other outcomes above leave no answer file behind; a failed request must not touch the
    // one that exists.
    EXPECT_EQ(ReadBytes(settings_.TreeAnswerFile()), "last");
}

// The number belongs to the move about to be played: three half-moves give 3 / 2 + 1 = 2 with
// Black to move, four give 4 / 2 + 1 = 3.
TEST_F(OnlineCommandsTest, TreeMoveNumberFollowsTheGame) {
    EXPECT_EQ(TreeMoveNumber(game_), 1);
    for (const char* san : {"e4", "e5", "Nf3"}) {
        chess::GuiMove move;
        ASSERT_TRUE(chess::ReadMoveText(game_.position, san, move));
        game_.PlayMove(move, false);
    }
    EXPECT_EQ(TreeMoveNumber(game_), 2);  // 2...
    chess::GuiMove move;
    ASSERT_TRUE(chess::ReadMoveText(game_.position, "Nc6", move));
    game_.PlayMove(move, false);
    EXPECT_EQ(TreeMoveNumber(game_), 3);  // 3.
}

}  // namespace
}  // namespace velmora::online
