// The program's online client against the real velmora-server on copies of
// the repository's game files. What the service finds is checked against
// the local search (MatchesFilter), pgn-extract's tag and position matching,
// and a replay of every game with the program's reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "chess/fen_text.h"
#include "database/game_database.h"
#include "database/game_io.h"
#include "online/online_search.h"
#include "online/online_test_support.h"
#include "online/request_urls.h"
#include "server_test_support.h"
#include "support/command.h"
#include "support/server_process.h"

namespace velmora::server {
namespace {

using database::SearchFilter;
using test_support::ReadBytes;
using test_support::RunCommand;
using test_support::ServerProcess;
using test_support::ShellQuote;
using test_support::TempDir;

// The scratch copies keep this order in databases_, and the position test takes its middlegame
// from databases_[0], so the first entry has to stay a file with enough games for that. Expected
// sets are worked out from the files at run time, so a new file needs no new numbers; it only has
// to be present under the pgn folder of the test data.
const char* const Files[] = {"Capablanca.pgn",         "tatamast22.pgn",
                             "WorldChamp1886.pgn",     "Carlsen8games.pgn",
                             "fixture-utf8-names.pgn", "kasparov-deep-blue-1997.pgn"};

// A game as the three sides name it.
using GameId = std::tuple<std::string, std::string, std::string, std::string, std::string>;
using GameSet = std::multiset<GameId>;

// The five tags are the whole identity. Two games that share them all are told apart only by
// number, which is why GameSet is a multiset: a search that returns one of such a pair, or returns
// it twice, still shows up as a difference.
GameId IdOf(const game::GameHeader& h) {
    return {h.white, h.black, h.date, h.round, h.event};
}

std::string PgnExtract() {
    // The first path that exists wins. Without either, the result is empty and the callers leave
    // out the pgn-extract comparison, so the tests still run on machines that lack the tool.
    for (const char* candidate : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
        if (std::filesystem::exists(candidate)) return candidate;
    return "";
}

// The games of a PGN file by their tags.
GameSet GamesIn(const std::string& path) {
    GameSet games;
    // Only the headers are taken; the moves are not looked at here.
    testing::ForEachGame(path, [&](game::ChessGame& g, int) { games.insert(IdOf(g.header)); });
    return games;
}

// One server serves all tests of the suite, so the databases are copied and indexed once. A test
// gets its expected games from LocalSearch, PgnExtractSearch or its own replay and compares them
// as a GameSet with what ClientSearch brings back. State that a test changes in the server or the
// scratch directory is seen by the tests after it.
class AgainstClient : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir("velmora-service");
        std::filesystem::create_directory(dir_->path() / "db");
        std::filesystem::create_directory(dir_->path() / "index");
        // The comparisons are with complete sets of games, so the result limit has to lie above
        // the largest number of hits; a cut-off answer would look like missing games.
        std::vector<std::string> arguments = {"--max-results", "100000", "--index-dir",
                                              (dir_->path() / "index").string()};
        for (const char* name : Files) {
            const auto copy = dir_->path() / "db" / name;
            std::filesystem::copy_file(std::string(VELMORA_DATA) + "/pgn/" + name, copy);
            ::chmod(copy.c_str(), 0444);  // the service has no business writing them
            // The copies, not the originals, are what both the service and the local searches read
            // from here on.
            databases_.push_back(copy.string());
            arguments.push_back(copy.string());
        }
        server_ = new ServerProcess(arguments, dir_->path() / "server.log");
    }
    // The server object goes before the directory that holds its log, databases and indexes.
    // Clearing the list matters when the suite is set up again in the same process, since
    // SetUpTestSuite appends to it.
    static void TearDownTestSuite() {
        delete server_;
        for (const std::string& db : databases_) ::chmod(db.c_str(), 0644);
        delete dir_;
        databases_.clear();
    }
    // A fatal failure in SetUp keeps the test body from running, so a server that did not come up
    // is reported with its log and not as a row of failed searches.
    void SetUp() override { ASSERT_TRUE(server_->Listening()) << server_->Log(); }

    online::OnlineSettings Settings() const {
        online::OnlineSettings settings;
        settings.host = *online::ParseServiceHost(server_->Host());
        // The client works in the scratch root, beside the db folder and not in it. The last test
        // counts the entries of db and would be thrown off by client files there.
        settings.dataDirectory = dir_->path();
        return settings;
    }

    // The games the client's search finds.
    GameSet ClientSearch(const SearchFilter& filter, const chess::GuiPosition& board) {
        // RunOnlineSearch reports its result through this object: after Opened, fileName names the
        // PGN file with the games found, which is read back like any other. NoGames is a valid
        // answer and gives the empty set; other outcomes fail the test and give the empty set as
        // well.
        database::GameDatabase db;
        db.searchFilter = filter;
        online::testing::RecordingFrame ui;
        const online::SearchOutcome outcome = online::RunOnlineSearch(ui, Settings(), db, board);
        EXPECT_TRUE(outcome == online::SearchOutcome::Opened ||
                    outcome == online::SearchOutcome::NoGames)
            << static_cast<int>(outcome);
        if (outcome != online::SearchOutcome::Opened) return {};
        return GamesIn(db.fileName);
    }

    // The games of the files MatchesFilter accepts.
    static GameSet LocalSearch(const SearchFilter& filter) {
        // The headers are read on the first call and kept for the rest of the process, so that
        // each further filter costs no new pass over the files. This holds only because databases_
        // is filled before the first test and the copies do not change.
        static const std::vector<game::GameHeader> headers = [] {
            std::vector<game::GameHeader> all;
            for (const std::string& path : databases_)
                testing::ForEachGame(path,
                                     [&](game::ChessGame& g, int) { all.push_back(g.header); });
            return all;
        }();
        GameSet games;
        for (const game::GameHeader& h : headers)
            if (database::MatchesFilter(filter, h)) games.insert(IdOf(h));
        return games;
    }

    // Call this only when PgnExtract() has found the program, as its path begins the command. The
    // criteria go through a file because -t takes a file name, and -o writes the output afresh, so
    // a call does not see the games of the one before.
    static GameSet PgnExtractSearch(const std::string& criteria) {
        const std::string tags = (dir_->path() / "criteria.txt").string();
        const std::string out = (dir_->path() / "extracted.pgn").string();
        test_support::WriteBytes(tags, criteria);
        std::string command =
            PgnExtract() + " -s -t " + ShellQuote(tags) + " -o " + ShellQuote(out);
        for (const std::string& db : databases_) command += " " + ShellQuote(db);
        EXPECT_EQ(RunCommand(command + " 2>/dev/null").status, 0) << command;
        return GamesIn(out);
    }

    static TempDir* dir_;
    // Owned by the suite and held by pointer so that a test can stop the server and put another in
    // its place. Read the port through it each time, as a restart may change it.
    static ServerProcess* server_;
    static std::vector<std::string> databases_;
};

TempDir* AgainstClient::dir_ = nullptr;
ServerProcess* AgainstClient::server_ = nullptr;
std::vector<std::string> AgainstClient::databases_;

// The set function changes a default SearchFilter, so a case states only what differs from the
// defaults. The name appears in the trace of a failed comparison.
struct SearchCase {
    const char* name;
    std::function<void(SearchFilter&)> set;
    const char* pgnExtract;  // the same criteria for pgn-extract, or nullptr
};

TEST_F(AgainstClient, SearchesAgreeWithTheLocalSearchAndPgnExtract) {
    // In the pgn-extract criteria, lines for the same tag are alternatives, as with the two
    // results, while lines for different tags must all hold, as with White, Date and Result. Cases
    // that leave ignoreColors alone search both colours, hence Player instead of White; one that
    // leaves eloApplies alone asks for both ratings.
    const SearchCase cases[] = {
        {"White", [](SearchFilter& f) { f.white = "Capablanca", f.ignoreColors = 0; },
         "White \"Capablanca\"\n"},
        {"Black", [](SearchFilter& f) { f.black = "Lasker", f.ignoreColors = 0; },
         "Black \"Lasker\"\n"},
        {"either colour", [](SearchFilter& f) { f.white = "Steinitz"; }, "Player \"Steinitz\"\n"},
        {"name with a blank", [](SearchFilter& f) { f.white = "Carlsen,Magnus"; },
         "Player \"Carlsen,Magnus\"\n"},
        {"UTF-8 name",
         [](SearchFilter& f) {
             // The literal is split because a hex escape takes in all hex digits that follow:
             // written in one piece, the c of "ckstein" would become part of \xBC.
             f.black =
                 "D\xC3\xBC"
                 "ckstein",
             f.ignoreColors = 0;
         },
         "Black \"D\xC3\xBC"
         "ckstein\"\n"},
        {"from a year", [](SearchFilter& f) { f.yearFrom = 2001; }, "Date >= \"2001\"\n"},
        {"up to a year", [](SearchFilter& f) { f.yearTo = 1900; }, "Date <= \"1900\"\n"},
        {"one year", [](SearchFilter& f) { f.yearFrom = f.yearTo = 1927; }, "Date \"1927\"\n"},
        {"years", [](SearchFilter& f) { f.yearFrom = 1913, f.yearTo = 1921; }, nullptr},
        {"White's rating", [](SearchFilter& f) { f.eloFrom = 2750, f.eloApplies = 1; },
         "WhiteElo >= \"2750\"\n"},
        {"both ratings", [](SearchFilter& f) { f.eloFrom = 2700; },
         "WhiteElo >= \"2700\"\nBlackElo >= \"2700\"\n"},
        {"either rating", [](SearchFilter& f) { f.eloFrom = 2780, f.eloApplies = 3; }, nullptr},
        {"rating range",
         [](SearchFilter& f) { f.eloFrom = 2100, f.eloTo = 2250, f.eloApplies = 1; }, nullptr},
        {"White wins", [](SearchFilter& f) { f.whiteWins = 1; }, "Result \"1-0\"\n"},
        {"draws and Black wins", [](SearchFilter& f) { f.draw = f.blackWins = 1; },
         "Result \"1/2-1/2\"\nResult \"0-1\"\n"},
        {"name, years and result",
         [](SearchFilter& f) {
             f.white = "Capablanca", f.ignoreColors = 0, f.yearFrom = 1920, f.whiteWins = 1;
         },
         "White \"Capablanca\"\nDate >= \"1920\"\nResult \"1-0\"\n"},
        {"two names", [](SearchFilter& f) { f.white = "Capablanca", f.black = "Alekhine"; },
         nullptr},
    };
    // The client's search wants a board in any case. None of the cases sets currentPosition, so
    // the start position only fills the argument.
    chess::GuiPosition start;
    start.SetStartPosition();
    const bool withPgnExtract = !PgnExtract().empty();
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFilter filter;
        c.set(filter);
        const GameSet local = LocalSearch(filter);
        // Two empty sets would agree without proving anything, so each case has to find at least
        // one game in the files.
        EXPECT_FALSE(local.empty());
        EXPECT_EQ(ClientSearch(filter, start), local);
        if (c.pgnExtract && withPgnExtract) {
            EXPECT_EQ(PgnExtractSearch(c.pgnExtract), local);
        }
    }
}

// The Site field has no counterpart in the local search: compared with
// pgn-extract and with the tags themselves.
TEST_F(AgainstClient, SiteSearchFindsTheGamesOfThatSite) {
    SearchFilter filter;
    // The online search sends the filter's event field as the Site criterion, so the expected
    // games are picked by their site tag and not by their event.
    filter.event = "Havana";
    GameSet local;
    for (const std::string& path : databases_)
        testing::ForEachGame(path, [&](game::ChessGame& g, int) {
            // The comparison is by prefix and without regard to case, so "Havana CUB" counts as
            // well.
            if (database::StartsWithNoCase(g.header.site, "Havana")) local.insert(IdOf(g.header));
        });
    chess::GuiPosition start;
    start.SetStartPosition();
    EXPECT_FALSE(local.empty());
    EXPECT_EQ(ClientSearch(filter, start), local);
    if (!PgnExtract().empty()) {
        EXPECT_EQ(PgnExtractSearch("Site \"Havana\"\n"), local);
    }
}

// Positions: those of a few openings and one from the middle of a game.
std::vector<std::string> SearchedPositions(const std::string& middlegameFile) {
    std::vector<std::string> fens = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "rnbqkb1r/pppp1ppp/4pn2/8/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 0 3",
        "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2",
    };
    // One game supplies a position that few others share, next to openings that many games pass
    // through. The loop takes at most 30 half-moves; a shorter game gives its final position. If
    // the file had no game numbered 40, only the openings would be searched.
    testing::ForEachGame(middlegameFile, [&](game::ChessGame& g, int n) {
        if (n != 40) return;
        for (int ply = 0; ply < 30 && g.StepForward(); ++ply) {
        }
        fens.push_back(chess::WriteFen(g.position));
    });
    return fens;
}

TEST_F(AgainstClient, PositionSearchFindsExactlyTheGamesThroughThePosition) {
    for (const std::string& fen : SearchedPositions(databases_[0])) {
        SCOPED_TRACE(fen);
        chess::GuiPosition target;
        ASSERT_TRUE(chess::ReadFen(target, fen));
        GameSet replayed;
        for (const std::string& path : databases_)
            testing::ForEachGame(path, [&](game::ChessGame& g, int) {
                // The body runs before the first step, so the position a game starts from is
                // compared too. The return at the first hit enters a game once even if it comes
                // back to the position later; a second entry would break the multiset comparison.
                do {
                    if (testing::SameBoard(g.position, target)) {
                        replayed.insert(IdOf(g.header));
                        return;
                    }
                } while (g.StepForward());
            });
        EXPECT_FALSE(replayed.empty());
        SearchFilter filter;
        // This makes the board passed to ClientSearch a search criterion.
        filter.currentPosition = 1;
        EXPECT_EQ(ClientSearch(filter, target), replayed);
        if (!PgnExtract().empty()) {
            // In a criteria file pgn-extract takes FEN as a position to be reached in the game,
            // not as a tag to compare.
            EXPECT_EQ(PgnExtractSearch("FEN \"" + fen + "\"\n"), replayed);
        }
    }
}

// The replay adds up ratings because averages cannot be built game by game, while the table shows
// only averages. The comparison covers all eight fields, so the test clears the four rating fields
// before comparing and checks the averages apart.
struct Tally {
    std::int64_t games = 0, whiteWins = 0, draws = 0, blackWins = 0;
    std::int64_t whiteEloSum = 0, whiteEloGames = 0, blackEloSum = 0, blackEloGames = 0;
    bool operator==(const Tally&) const = default;
};

TEST_F(AgainstClient, TreeCountsEqualThoseOfAReplay) {
    const std::vector<std::string> fens = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2",
        "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    };
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        game::ChessGame board;
        ASSERT_TRUE(board.SetupFromFen(fen));
        // The replay: each game with a result, at its first arrival.
        std::map<std::string, Tally> expected;
        for (const std::string& path : databases_)
            testing::ForEachGame(path, [&](game::ChessGame& g, int) {
                // Games without a result are left out altogether; counting them would make games
                // larger than wins and draws together.
                if (g.header.result == game::ResultUnknown) return;
                do {
                    // In a do loop, continue goes to the condition, so this still steps forward to
                    // the next position.
                    if (!testing::SamePosition(g.position, board.position)) continue;
                    const game::MoveNode* next = g.Current()->firstChild;
                    // A game that ends in this position has no move to be counted under.
                    if (!next) return;
                    // The key is the move in English notation, the same text that is cut out of
                    // the table's first column below.
                    Tally& t = expected[chess::WriteSan(g.position, next->move,
                                                        chess::EnglishPieceLetters())];
                    ++t.games;
                    t.whiteWins += g.header.result == game::ResultWhiteWins;
                    t.draws += g.header.result == game::ResultDraw;
                    t.blackWins += g.header.result == game::ResultBlackWins;
                    // A rating of 0 means none is known. It must stay out of the sum and the count
                    // alike, or it would pull the average down.
                    if (g.header.whiteElo > 0)
                        t.whiteEloSum += g.header.whiteElo, ++t.whiteEloGames;
                    if (g.header.blackElo > 0)
                        t.blackEloSum += g.header.blackElo, ++t.blackEloGames;
                    return;
                } while (g.StepForward());
            });
        ASSERT_FALSE(expected.empty());

        // The client: the Statistics flow, its table read back.
        online::testing::RecordingFrame frame;
        std::map<std::string, Tally> shown;
        // This stays true if the dialog is never shown, but then the shown map is empty and its
        // comparison with the non-empty expected counts fails.
        bool ratingsAgree = true;
        // Stands in for the dialog and runs inside ShowTreeStatistics. Returning no move is what
        // leads to the outcome Closed.
        frame.treeDialog = [&](online::TreeTable& table) -> std::optional<chess::GuiMove> {
            const bool white = board.position.whiteToMove != 0;
            for (std::size_t row = 0; row < table.RowCount(); ++row) {
                std::string move = online::testing::Utf8(table.Cell(row, 0));
                // Drops the move number: "2.Nf3" and "2...Nf3" both give "Nf3". Without a dot,
                // npos + 1 wraps round to 0 and the text stays whole.
                move = move.substr(move.find_last_of('.') + 1);
                const auto number = [&](int column) {
                    return std::stoll(online::testing::Utf8(table.Cell(row, column)));
                };
                Tally t;
                t.games = number(1);
                // The table is laid out from the side to move: columns 3 and 5 hold its rating and
                // wins, 7 and 8 the opponent's wins and rating. They are turned back into White
                // and Black here, since the replay counts by colour.
                const std::int64_t own = number(5), other = number(7);
                t.whiteWins = white ? own : other;
                t.blackWins = white ? other : own;
                t.draws = number(6);
                // For a move the replay did not meet, this adds an empty tally; a row that shows
                // games for it then differs in the final comparison.
                const Tally& e = expected[move];
                const auto average = [](std::int64_t sum, std::int64_t count) {
                    // Whole numbers only: ratings 2500 and 2501 give (2 * 5001 + 2) / 4 = 2501.
                    // With no rated games the result is 0, which the table must show as well.
                    return count ? (2 * sum + count) / (2 * count) : 0;  // rounded half up
                };
                const std::int64_t whiteElo = white ? number(3) : number(8);
                const std::int64_t blackElo = white ? number(8) : number(3);
                ratingsAgree = ratingsAgree &&
                               whiteElo == average(e.whiteEloSum, e.whiteEloGames) &&
                               blackElo == average(e.blackEloSum, e.blackEloGames);
                shown[move] = t;
            }
            return std::nullopt;
        };
        EXPECT_EQ(online::ShowTreeStatistics(frame, Settings(), SearchFilter(), board),
                  online::TreeOutcome::Closed);
        // A copy without the rating sums, because the tallies read from the table leave those
        // fields at 0.
        std::map<std::string, Tally> counted;
        for (auto& [move, t] : expected) {
            Tally c = t;
            c.whiteEloSum = c.whiteEloGames = c.blackEloSum = c.blackEloGames = 0;
            counted[move] = c;
        }
        EXPECT_EQ(shown, counted);
        EXPECT_TRUE(ratingsAgree);
    }
}

TEST_F(AgainstClient, ProtocolErrorsOverHttpAre400WithoutTheMarker) {
    const std::string good = online::SearchRequestTarget(u"(white=Tal*)");
    std::string wrongCode = good;
    // Changes the lowest bit of the first character after the fixed prefix and nothing else, so
    // the length and the filter stay those of the good request.
    wrongCode[std::string("/scripts/server.dll?ldapsearchpocket?").size()] ^= 1;
    // Besides the changed code, these are a filter with its last bracket missing, an attribute
    // that does not exist, an overlong text, and two tree requests with malformed positions.
    const std::string targets[] = {
        wrongCode,
        online::SearchRequestTarget(u"(&(white=Tal*)(black=Fischer*)"),
        online::SearchRequestTarget(u"(player=Tal*)"),
        online::SearchRequestTarget(std::u16string(10000, u'a')),
        "/velmora/chessext.dll?readtree?0" + std::string(30, '~'),
        "/velmora/chessext.dll?readtree?0%00",
    };
    for (const std::string& target : targets) {
        const auto answer = test_support::RawGet(server_->Port(), target);
        EXPECT_EQ(answer.status, 400) << target.substr(0, 100);
        EXPECT_EQ(answer.body.find("LDAP: end searching"), std::string::npos);
        EXPECT_EQ(answer.body.find("</body>"), std::string::npos);
    }
    // The unchanged request still succeeds, so the refusals come from the alterations, and the
    // server goes on answering after them.
    EXPECT_EQ(test_support::RawGet(server_->Port(), good).status, 200);
}

// Keep this test last. It stops the shared server and leaves behind one started without
// --max-results, which the search comparisons above depend on.
TEST_F(AgainstClient, LogsRequestsStopsCleanlyAndLeavesTheDatabasesAlone) {
    std::vector<std::string> before;
    for (const std::string& db : databases_) before.push_back(ReadBytes(db));
    EXPECT_EQ(test_support::RawGet(server_->Port(), online::SearchRequestTarget(u"")).status, 200);
    // The line is written once the answer has gone out: wait for it.
    std::string log;
    // Waits at most 250 times 20 ms, or five seconds. The length 43 is the 37 characters of the
    // fixed prefix plus 6 that an empty filter adds.
    for (int i = 0; i < 250 && log.find("GET 43 200") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = server_->Log();
    }
    EXPECT_NE(log.find("GET 43 200"), std::string::npos) << log;  // method, target length, status
    EXPECT_EQ(server_->Stop(), 0);
    EXPECT_NE(server_->Log().find("stopped"), std::string::npos);
    for (std::size_t i = 0; i < databases_.size(); ++i)
        EXPECT_EQ(ReadBytes(databases_[i]), before[i]);
    // Nothing beside the databases; their indexes are in the index folder.
    std::size_t files = 0;
    // Every entry counts, so an index written next to a database would make the number too large.
    for (const auto& entry : std::filesystem::directory_iterator(dir_->path() / "db")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, databases_.size());

    // A second start uses the indexes as they are.
    delete server_;
    std::vector<std::string> arguments = {"--index-dir", (dir_->path() / "index").string()};
    arguments.insert(arguments.end(), databases_.begin(), databases_.end());
    // The new log has a file of its own, so the "built" lines of the first start cannot turn up in
    // it. The object goes back into server_, where TearDownTestSuite deletes it.
    server_ = new ServerProcess(arguments, dir_->path() / "again.log");
    ASSERT_TRUE(server_->Listening()) << server_->Log();
    const std::string again = server_->Log();
    EXPECT_EQ(again.find("built"), std::string::npos) << again;
    EXPECT_NE(again.find("read in"), std::string::npos) << again;
}

}  // namespace
}  // namespace velmora::server
