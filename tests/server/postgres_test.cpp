// The PostgreSQL store against a cluster of its own: the repository's real
// games and generated ones imported with `velmora-server import`, then
// every search and tree answer compared byte for byte with the answer of
// the PGN store over the same files; hostile filters through both; an
// import interrupted twice and run again; the service's read-only role,
// its statement time-outs and schema checks; two servers on one database.
//
// One process runs every case (see CMakeLists.txt): the cluster is made
// once, at its start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "chess/fen_text.h"
#include "chess/text_encoding.h"
#include "hostile_filters.h"
#include "online/position_code.h"
#include "online/request_urls.h"
#include "pg_schema.h"
#include "postgres_cluster.h"
#include "postgres_game_store.h"
#include "server_test_support.h"
#include "support/command.h"
#include "support/generated_games.h"
#include "support/server_process.h"

namespace velmora::server {
namespace {

using test_support::PostgresCluster;
using test_support::RunCommand;
using test_support::ShellQuote;
using test_support::TempDir;

// --- the cluster and the imported games ----------------------------------------------

struct Shared {
    // Both pointers are owned here: SetUp makes the objects, TearDown deletes them, and they stay
    // null when PostgreSQL is not installed.
    PostgresCluster* cluster = nullptr;
    TempDir* dir = nullptr;
    std::vector<std::string> files;  // in the order they were imported
};
// Filled by ClusterEnvironment::SetUp before the first case runs; the cases read it and leave
// files alone, since its order is also the order of the games in the "velmora" database.
Shared shared;

// Connects as velmora_import, the role that writes. Needs the cluster to be up, because it
// dereferences shared.cluster; the same holds for ServiceConninfo.
std::string ImportConninfo(const std::string& database = "velmora") {
    return shared.cluster->Conninfo("velmora_import", database);
}
// Connects as velmora_service, the role that may only read, which is what a server is expected to
// be given.
std::string ServiceConninfo(const std::string& database = "velmora") {
    return shared.cluster->Conninfo("velmora_service", database);
}

std::string ServerBinary() {
    return std::string(VELMORA_BINARY_DIR) + "/server/velmora-server";
}

// `velmora-server import` run to its end: its exit status and its log.
test_support::CommandRun Import(const std::string& conninfo, const std::vector<std::string>& files,
                                const std::string& extra = "") {
    // The connection string and the file names are quoted, so each reaches the program as one
    // argument. `extra` goes in unquoted on purpose: "--batch 50" has to split into two arguments.
    std::string command = ServerBinary();
    command += " import --postgres ";
    command += ShellQuote(conninfo);
    command += ' ';
    command += extra;
    for (const std::string& f : files) {
        command += ' ';
        command += ShellQuote(f);
    }
    // The log goes to standard error or standard output alike; joining them puts both into the
    // `out` that the cases search for messages.
    command += " 2>&1";
    return RunCommand(command);
}

// Makes the cluster, the scratch folder and the "velmora" database that most cases share. A skip
// or a failed assertion in SetUp keeps googletest from running the cases, while TearDown still
// runs.
class ClusterEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!PostgresCluster::Installed()) GTEST_SKIP() << PostgresCluster::NotInstalled;
        // A throwaway cluster need not survive a crash of the machine.
        shared.cluster = new PostgresCluster(
            {"fsync=off", "synchronous_commit=off", "full_page_writes=off", "shared_buffers=32MB"});
        ASSERT_TRUE(shared.cluster->Running()) << shared.cluster->Error();
        shared.dir = new TempDir("velmora-pg-test");
        // FileService puts its indexes here, which keeps them out of the data folder of the
        // repository.
        std::filesystem::create_directory(*shared.dir / "index");
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(VELMORA_DATA) + "/pgn"))
            if (entry.path().extension() == ".pgn") names.push_back(entry.path().string());
        // A directory is listed in no set order. Sorting fixes the import order, and FileService
        // opens its stores in that same order, so games that tie on date come out alike from both
        // sides.
        std::sort(names.begin(), names.end());
        shared.files = names;
        const std::string generated = shared.dir->File("generated.pgn");
        ASSERT_TRUE(bench::WriteDistinctGamesOfCount(generated, 2000));
        shared.files.push_back(generated);
        std::string error;
        ASSERT_TRUE(shared.cluster->MakeServiceDatabase("velmora", error)) << error;
        const auto run = Import(ImportConninfo(), shared.files);
        ASSERT_EQ(run.status, 0) << run.out;
    }
    void TearDown() override {
        delete shared.cluster;
        delete shared.dir;
    }
};

// The initializer runs before main, so the environment is registered before the cases start.
// googletest takes ownership of the object; the constant exists only to make the call happen and
// must not be deleted.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

// Opens a store as the read-only role unless told otherwise. A failure is recorded but does not
// stop the case, and the result is then null, so a caller that uses the store directly has to
// check it.
std::unique_ptr<PostgresGameStore> PostgresStore(const std::string& conninfo = ServiceConninfo()) {
    std::string description, why;
    auto store = PostgresGameStore::Open(conninfo, {}, description, why);
    EXPECT_TRUE(store) << why;
    return store;
}

// One store holds the games of all the imported files here, whereas FileService has one store for
// each file. The answers must not show that difference.
Service PostgresService(ServiceOptions options = {}) {
    std::vector<std::unique_ptr<GameStore>> stores;
    stores.push_back(PostgresStore());
    return Service(std::move(stores), options);
}

// The same games from their files (indexes in the scratch folder).
Service FileService(const std::vector<std::string>& files, ServiceOptions options = {}) {
    // The order of `files` becomes the order of the stores, so it must match the order of the
    // import being compared.
    std::vector<std::unique_ptr<GameStore>> stores;
    for (const std::string& path : files)
        stores.push_back(testing::StoreOf(path, (*shared.dir / "index").string()));
    return Service(std::move(stores), options);
}

// --- filters and positions to ask about ------------------------------------------------

// A value as a filter writes it: its special characters escaped.
std::string Escaped(std::string_view value) {
    // Each special character becomes a backslash and two hex digits: "Karpov (RUS)" turns into
    // "Karpov \28RUS\29". Without this a bracket or a star in a name would be read as part of the
    // filter's syntax.
    std::string out;
    for (const char c : value) {
        if (c == '(' || c == ')' || c == '*' || c == '\\' || c == '\0') {
            // Room for the backslash, two digits and the closing zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "\\%02x", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// The position must be one that has a text form, because the result is dereferenced unchecked.
// Escaping keeps any special character of that text from ending the term or acting as a wildcard.
std::string ShortText(const chess::GuiPosition& p) {
    return Escaped(*online::PositionTextBytes(p, online::PositionForm::Short));
}

struct Questions {
    std::vector<std::string> filters;
    std::vector<std::string> trees;  // request targets
};

// Searches made of the games' own names, sites, events, dates and
// positions, in every form of term and with every operator; tree requests
// for the first moves of many games and a few deeper positions.
Questions QuestionsFromTheGames() {
    Questions q;
    // The fixed filters cover absent values, ranges, wildcards and nesting. "\\2a" reaches the
    // parser as \2a, an escaped star, so it asks for the result written "*", while (result=*) has
    // a bare star.
    q.filters = {"",
                 "(result=1-0)",
                 "(|(result=1/2-1/2)(result=0-1))",
                 "(!(result=*))",
                 "(result=\\2a)",
                 "(elow>=2700)",
                 "(&(elow>=2500)(elow<=2600))",
                 "(|(elow=2700)(elob=2700))",
                 "(!(elob=*))",
                 "(date>=1990)",
                 "(date<=1900)",
                 "(&(date>=1913)(date<=1922))",
                 "(date=1927.*)",
                 "(!(date=*))",
                 "(date>=1927.05)",
                 "(site=*)",
                 "(!(event=*))",
                 "(white=*a*b*)",
                 "(black=van*der*)",
                 "(|(white=carlsen*)(black=carlsen*))"};
    // Games share their first positions, so a set drops the repeats; being sorted, it also gives
    // the requests the same order on each run.
    std::set<std::string> targets;
    std::size_t n = 0;
    for (const std::string& path : shared.files) {
        testing::ForEachGame(path, [&](game::ChessGame& g, int) {
            const game::GameHeader& h = g.header;
            // The old value of n is tested, so this takes games 0, 29, 58 and so on, counted
            // across the files. From here on n is one higher: the tests on 11 and 53 below pick
            // the 11th, 22nd or 53rd game.
            if (n++ % 29 == 0) {
                const std::string w = Escaped(h.white), b = Escaped(h.black);
                q.filters.push_back("(white=" + w + ")");
                // A prefix search on four characters: "Steinitz" gives (black=Stei*). A shorter
                // name is used whole, since substr from 0 accepts any length.
                q.filters.push_back("(black=" + b.substr(0, 4) + "*)");
                q.filters.push_back("(|(white=" + w.substr(0, 5) + "*)(black=" + w.substr(0, 5) +
                                    "*))");
                // Three characters from inside the name, so "Lasker" gives (white=*ask*). The size
                // test also keeps substr(1, 3) from throwing on an empty name.
                if (w.size() > 4) q.filters.push_back("(white=*" + w.substr(1, 3) + "*)");
                q.filters.push_back("(&(site=" + Escaped(h.site).substr(0, 3) +
                                    "*)(!(event=" + Escaped(h.event).substr(0, 2) + "*)))");
                q.filters.push_back("(date<=" + Escaped(h.date) + ")");
                // The first four characters of the date are its year, so "1921.03.15" asks for
                // date>=1921. The 50 points added to blackElo keep the game's own rating inside
                // the upper bound.
                q.filters.push_back("(&(date>=" + Escaped(h.date).substr(0, 4) +
                                    ")(elob<=" + std::to_string(h.blackElo + 50) + "))");
            }
            // Positions are taken before each step, so ply 0 is the game's starting position. Each
            // game gives up to six tree requests, every eleventh game up to 24.
            for (int ply = 0; ply < 24; ++ply) {
                if (n % 11 == 0 || ply < 6)
                    targets.insert(online::TreeRequestTarget(
                        g.position.whiteToMove != 0,
                        *online::PositionTextBytes(g.position, online::PositionForm::Full)));
                // On every 53rd game the plies 4, 12 and 20 are searched by position, once alone
                // and once combined with a negated result.
                if (n % 53 == 0 && ply % 8 == 4) {
                    q.filters.push_back("(ps=" + ShortText(g.position) + ")");
                    q.filters.push_back("(&(ps=" + ShortText(g.position) + ")(!(result=1-0)))");
                }
                if (!g.StepForward()) break;
            }
        });
    }
    // Positions no game reaches, and one only a set-up game does.
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w - - 0 1",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}) {
        // A FEN that cannot be read is left out without a failure.
        chess::GuiPosition p;
        if (chess::ReadFen(p, fen))
            targets.insert(online::TreeRequestTarget(
                p.whiteToMove != 0, *online::PositionTextBytes(p, online::PositionForm::Full)));
    }
    q.trees.assign(targets.begin(), targets.end());
    return q;
}

// --- the cases -----------------------------------------------------------------------

TEST(PostgresStore, AnswersAreThoseOfTheFilesByteForByte) {
    const Questions q = QuestionsFromTheGames();
    // These floors keep the case from passing on a handful of questions, for instance if the data
    // folder were nearly empty.
    ASSERT_GT(q.filters.size(), 200u);
    ASSERT_GT(q.trees.size(), 1000u);
    ServiceOptions all;
    all.maxResults = 100000;
    ServiceOptions few;  // ties of date and order decide which games come
    few.maxResults = 3;
    const Service filesAll = FileService(shared.files, all), dbAll = PostgresService(all);
    const Service filesFew = FileService(shared.files, few), dbFew = PostgresService(few);
    std::size_t withGames = 0;
    for (const std::string& filter : q.filters) {
        // The files' answer is the reference. If it is not 200 the question itself is at fault, so
        // the case stops there, whereas a difference in the database's answer is recorded and the
        // loop goes on.
        const Reply expected = filesAll.Search(SearchRequest{filter});
        ASSERT_EQ(expected.status, 200) << filter;
        const Reply got = dbAll.Search(SearchRequest{filter});
        EXPECT_EQ(got.status, 200) << filter;
        // Compared with EXPECT_TRUE so that a failure prints the two sizes instead of two whole
        // game lists.
        EXPECT_TRUE(got.body == expected.body) << filter << ": " << got.body.size() << " bytes, "
                                               << expected.body.size() << " from the files";
        EXPECT_EQ(dbFew.Search(SearchRequest{filter}).body,
                  filesFew.Search(SearchRequest{filter}).body)
            << filter;
        // A body of more than 30 bytes is taken to hold games. The check after the loop wants this
        // for over half of the filters, since two empty answers would agree without proving much.
        withGames += expected.body.size() > 30;
    }
    EXPECT_GT(withGames, q.filters.size() / 2);  // the comparisons compare games
    std::size_t moves = 0;
    for (const std::string& target : q.trees) {
        const Reply expected = filesAll.Handle(target);
        const Reply got = dbAll.Handle(target);
        ASSERT_EQ(expected.status, 200);
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.body, expected.body) << target;
        // One line of the body is not counted as a move, so an answer with 21 line ends adds 20.
        moves += std::count(expected.body.begin(), expected.body.end(), '\n') - 1;
    }
    EXPECT_GT(moves, q.trees.size());
}

// Sends both the refused and the accepted hostile filters to the two services. They must agree in
// status and body, and the row counts of the tables must be the same afterwards.
TEST(PostgresStore, HostileFiltersGetTheFilesAnswersAndChangeNothing) {
    ServiceOptions options;
    options.maxResults = 100000;
    const Service files = FileService(shared.files, options), db = PostgresService(options);
    std::string counted;
    // Opens a fresh connection for each call and reads the three counts in one statement, so they
    // come from a single snapshot. They are joined as text, to be compared in one go.
    const auto counts = [&] {
        std::string error;
        auto c = server::pg::Connection::Open(ServiceConninfo(), "test", error);
        const auto r = c->Exec(
            "SELECT (SELECT count(*) FROM velmora.games), (SELECT count(*) FROM "
            "velmora.game_texts), (SELECT count(*) FROM velmora.positions)",
            server::pg::Params());
        EXPECT_TRUE(server::pg::Succeeded(r)) << c->Error();
        return std::to_string(server::pg::Int8At(r, 0, 0)) + " " +
               std::to_string(server::pg::Int8At(r, 0, 1)) + " " +
               std::to_string(server::pg::Int8At(r, 0, 2));
    };
    const std::string before = counts();
    std::vector<std::string> filters = testing::RefusedFilters();
    for (const std::string& f : testing::AcceptedHostileFilters()) filters.push_back(f);
    std::size_t refused = 0;
    for (const std::string& filter : filters) {
        const Reply expected = files.Search(SearchRequest{filter});
        const Reply got = db.Search(SearchRequest{filter});
        EXPECT_EQ(got.status, expected.status) << filter;
        EXPECT_EQ(got.body, expected.body) << filter;
        refused += expected.status == 400;
        // The same through the request's whole path, with its check code.
        const std::string target = online::SearchRequestTarget(chess::DecodeText(filter));
        EXPECT_EQ(db.Handle(target).body, files.Handle(target).body) << filter;
    }
    // Status 400 must come up exactly as many times as there are filters in the refused list, so
    // the two services cannot agree by both letting such filters through.
    EXPECT_EQ(refused, testing::RefusedFilters().size());
    EXPECT_EQ(counts(), before);
}

// Interrupts one import twice, each round going on from what the last one left, then lets it
// finish and runs it once more. Each stop must leave whole batches, and the end result must equal
// the file.
TEST(PostgresStore, AnImportInterruptedAndRunAgainHoldsEveryGameOnce) {
    std::string error;
    ASSERT_TRUE(shared.cluster->MakeServiceDatabase("resume", error)) << error;
    const std::string pgn = shared.dir->File("resume.pgn");
    ASSERT_TRUE(bench::WriteDistinctGamesOfCount(pgn, 3000));
    const std::string log = shared.dir->File("import.log");
    // 3000 games in batches of 50 make 60 commits, which leaves room to catch the import between
    // its first and its last.
    std::string command = ServerBinary() + " import --batch 50 --postgres " +
                          ShellQuote(ImportConninfo("resume")) + " " + ShellQuote(pgn);
    // Gives -1 when the query fails, as it does while the table does not exist yet; the start of
    // each round turns that into 0.
    auto games = [&](server::pg::Connection& c) {
        const auto r = c.Exec("SELECT count(*) FROM velmora.games", server::pg::Params());
        return server::pg::Succeeded(r) ? server::pg::Int8At(r, 0, 0) : -1;
    };
    // The superuser is used because this session locks the games table, which takes more than the
    // right to read. It also does the counting: while the lock is held, another session's count
    // would wait.
    auto watcher = server::pg::Connection::Open(
        shared.cluster->Conninfo(shared.cluster->Superuser(), "resume"), "test", error);
    ASSERT_TRUE(watcher) << error;

    // Started, let it commit a batch or more, then hold it at the games
    // table and stop it there: with SIGKILL, then with SIGINT.
    for (const int signal : {SIGKILL, SIGINT}) {
        SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGINT");
        // The count at the start of the round: 0 in the first, what SIGKILL left behind in the
        // second.
        const std::int64_t at = std::max<std::int64_t>(0, games(*watcher));
        const pid_t pid = ::fork();
        // The shell's own "exec" replaces it with the importer, so `pid` is the importer and the
        // signal reaches it directly. If the shell cannot be started, _exit leaves the child
        // without running the parent's exit handlers.
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", ("exec " + command + " >" + log + " 2>&1").c_str(),
                    nullptr);
            ::_exit(127);
        }
        // Polls for at most 6000 times 5 ms, about 30 seconds, until more games are committed than
        // at the start. Running out of time shows up in the check of `held` below.
        for (int i = 0; i < 6000 && games(*watcher) <= at; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The lock is granted only once the import's open transaction on the table has ended, and
        // it blocks the next one. The count read after it therefore stands still while the signal
        // is sent.
        ASSERT_TRUE(watcher->Run("BEGIN", error) &&
                    watcher->Run("LOCK TABLE velmora.games IN ACCESS EXCLUSIVE MODE", error))
            << error;
        const std::int64_t held = games(*watcher);
        EXPECT_GT(held, at);
        EXPECT_LT(held, 3000);
        EXPECT_EQ(held % 50, 0);  // whole batches only
        ::kill(pid, signal);
        // A killed import is reaped before the lock goes, so it cannot carry on with the table
        // free. After SIGINT the import is waited for only after the COMMIT, because a statement
        // of its own may be waiting for this lock.
        if (signal == SIGKILL) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(watcher->Run("COMMIT", error)) << error;
        int status = 0;
        if (signal == SIGINT) {
            ::waitpid(pid, &status, 0);
            // 130 is 128 plus 2, the number of SIGINT. WIFEXITED requires the program to have
            // caught the signal and exited by itself, not to have died of it.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
            EXPECT_NE(test_support::ReadBytes(log).find("interrupted"), std::string::npos)
                << test_support::ReadBytes(log);
        }
        // Releasing the lock may let a waiting statement go on, so the count is checked again: a
        // part of a batch must not have been committed.
        EXPECT_EQ(games(*watcher) % 50, 0);
    }

    // The indexes of this bulk load are built at its end, so a server will
    // not serve the database in between.
    test_support::ServerProcess early({"--postgres", ServiceConninfo("resume")},
                                      *shared.dir / "early.log", std::chrono::seconds(30));
    EXPECT_FALSE(early.Listening());
    EXPECT_NE(early.Log().find("interrupted"), std::string::npos) << early.Log();

    // Takes up the same file where the interrupted rounds stopped. Exactly 3000 games afterwards
    // means that none was lost and none was added twice.
    const auto finished = Import(ImportConninfo("resume"), {pgn}, "--batch 50");
    ASSERT_EQ(finished.status, 0) << finished.out;
    EXPECT_EQ(games(*watcher), 3000);
    // A run over a complete database adds nothing, here with the default batch size instead of 50.
    const auto again = Import(ImportConninfo("resume"), {pgn});
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("0 games added, 3000 already there"), std::string::npos) << again.out;
    EXPECT_EQ(games(*watcher), 3000);

    // And the games are those of the file, in its order.
    std::vector<std::unique_ptr<GameStore>> stores;
    std::string description;
    // Opened only now, because the service refuses the database until the import is finished.
    stores.push_back(PostgresGameStore::Open(ServiceConninfo("resume"), {}, description, error));
    ASSERT_TRUE(stores.back()) << error;
    ServiceOptions options;
    options.maxResults = 100000;
    const Service db(std::move(stores), options);
    const Service file = FileService({pgn}, options);
    // The empty filter compares the complete list, as the limit of 100000 lies far above the 3000
    // games.
    for (const char* filter : {"", "(white=steinitz*)", "(date<=1851.12.31)"})
        EXPECT_EQ(db.Search(SearchRequest{filter}).body, file.Search(SearchRequest{filter}).body)
            << filter;
}

// Tries an insert, a delete, an update, a table creation and a truncation as the service's role,
// then starts a server with the importing role, which must refuse to run.
TEST(PostgresStore, TheServiceRoleOnlyReads) {
    std::string error;
    auto service = server::pg::Connection::Open(ServiceConninfo(), "test", error);
    ASSERT_TRUE(service) << error;
    for (const char* sql :
         {"INSERT INTO velmora.games (id, hash, date_order, result) VALUES (0, '\\x00', 0, 3)",
          "DELETE FROM velmora.positions", "UPDATE velmora.game_texts SET pgn = ''",
          "CREATE TABLE velmora.mine (x integer)", "TRUNCATE velmora.games"}) {
        const auto result = service->Exec(sql);
        EXPECT_FALSE(server::pg::Succeeded(result)) << sql;
        // 42501 is PostgreSQL's code for insufficient privilege. Checking it shows that the
        // statement failed for want of rights and not for a mistake in its SQL or a broken
        // constraint.
        EXPECT_EQ(server::pg::SqlState(result), "42501") << sql << ": " << service->Error();
    }
    // A role that can write is refused by the service.
    test_support::ServerProcess writer({"--postgres", ImportConninfo()}, *shared.dir / "writer.log",
                                       std::chrono::seconds(30));
    EXPECT_FALSE(writer.Listening());
    EXPECT_NE(writer.Log().find("needs a role that can only read"), std::string::npos)
        << writer.Log();
}

TEST(PostgresStore, AStatementEndsAtTheRequestsDeadline) {
    // Opened before the tables are locked, so that only the questions below can run into the lock.
    auto store = PostgresStore();
    ASSERT_TRUE(store);
    std::string error;
    auto locker = server::pg::Connection::Open(
        shared.cluster->Conninfo(shared.cluster->Superuser(), "velmora"), "test", error);
    ASSERT_TRUE(locker) << error;
    // Tables held by another session: the statements wait, and the time-out
    // set from the deadline ends them.
    ASSERT_TRUE(
        locker->Run("BEGIN", error) &&
        locker->Run("LOCK TABLE velmora.games, velmora.positions IN ACCESS EXCLUSIVE MODE", error))
        << error;
    // The store is asked directly, without a Service in front, so the question's key, state and
    // check have to be worked out here from the position and its two codes.
    TreeQuestion start;
    start.position.SetStartPosition();
    const auto codes = online::BothPositionCodes(start.position);
    start.key = PlacementKey(codes->shortForm);
    start.state = PositionState(start.position);
    start.check = FullCodeCheck(codes->fullForm);
    TreeCounts counts;
    EXPECT_EQ(store->CountTree(start, Clock::now() + std::chrono::milliseconds(300), counts),
              StoreStatus::TimedOut);
    std::vector<GameHit> hits;
    // A null filter asks for games without any condition. The deadline is taken anew for each
    // call, so this one gets its own 300 ms.
    EXPECT_EQ(store->FindGames(nullptr, 10, Clock::now() + std::chrono::milliseconds(300), hits),
              StoreStatus::TimedOut);
    ASSERT_TRUE(locker->Run("COMMIT", error)) << error;
    // The same connections answer once the tables are free.
    EXPECT_EQ(store->CountTree(start, Clock::now() + std::chrono::seconds(30), counts),
              StoreStatus::Ok);
    EXPECT_FALSE(counts.empty());
    EXPECT_EQ(store->FindGames(nullptr, 10, Clock::now() + std::chrono::seconds(30), hits),
              StoreStatus::Ok);
    EXPECT_EQ(hits.size(), 10u);
}

// Asks for one tree before, during and after a lock on the positions table, and once more after a
// second import, to tell a kept answer from a freshly counted one.
TEST(PostgresStore, AKeptTreeServesUntilGamesAreAdded) {
    std::string error;
    ASSERT_TRUE(shared.cluster->MakeServiceDatabase("trees", error)) << error;
    const std::string first = std::string(VELMORA_DATA) + "/pgn/WorldChamp1886.pgn";
    const std::string more = std::string(VELMORA_DATA) + "/pgn/Tarrasch7games.pgn";
    ASSERT_EQ(Import(ImportConninfo("trees"), {first}).status, 0);
    PostgresStoreOptions keepAll;
    // With this setting the start position's tree is expected to be kept although the database
    // holds only one small file.
    keepAll.treeCacheGames = 1;
    std::string description;
    std::vector<std::unique_ptr<GameStore>> stores;
    stores.push_back(
        PostgresGameStore::Open(ServiceConninfo("trees"), keepAll, description, error));
    ASSERT_TRUE(stores.back()) << error;
    ServiceOptions options;
    // Bounds the wait for the locked table: a tree that is not kept fails after about a second
    // instead of hanging.
    options.requestTime = std::chrono::seconds(1);
    const Service db(std::move(stores), options);
    chess::GuiPosition start;
    start.SetStartPosition();
    const std::string target = online::TreeRequestTarget(
        true, *online::PositionTextBytes(start, online::PositionForm::Full));
    const std::string before = FileService({first}).Handle(target).body;
    // This first request is what puts the tree into the cache, so it has to come before the lock.
    EXPECT_EQ(db.Handle(target).body, before);

    // With the position index held by another session, only a kept tree
    // can be answered in time.
    auto locker = server::pg::Connection::Open(
        shared.cluster->Conninfo(shared.cluster->Superuser(), "trees"), "test", error);
    ASSERT_TRUE(locker) << error;
    ASSERT_TRUE(locker->Run("BEGIN", error) &&
                locker->Run("LOCK TABLE velmora.positions IN ACCESS EXCLUSIVE MODE", error))
        << error;
    EXPECT_EQ(db.Handle(target).body, before);
    // The position after 1. e4, with Black to move. The lambda uses EXPECT_TRUE because
    // googletest's ASSERT macros cannot be used in a function that returns a value.
    const chess::GuiPosition e4 = [] {
        chess::GuiPosition p;
        EXPECT_TRUE(
            chess::ReadFen(p, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
        return p;
    }();
    const std::string notKept = online::TreeRequestTarget(
        false, *online::PositionTextBytes(e4, online::PositionForm::Full));
    // The control for the check above: a tree not asked for before fails, which proves that the
    // lock really blocks counting.
    EXPECT_NE(db.Handle(notKept).status, 200);
    ASSERT_TRUE(locker->Run("COMMIT", error)) << error;

    // Games added since: the tree is counted again.
    ASSERT_EQ(Import(ImportConninfo("trees"), {more}).status, 0);
    const std::string after = FileService({first, more}).Handle(target).body;
    // If the added games left this tree unchanged, a stale answer would pass the next check
    // unnoticed.
    ASSERT_NE(after, before);
    EXPECT_EQ(db.Handle(target).body, after);
}

// Makes a database look newer than the program by adding a migration row one version higher, then
// expects the import and the server each to refuse it with a message of its own.
TEST(PostgresStore, ASchemaOfAnotherVersionIsRefused) {
    std::string error;
    ASSERT_TRUE(shared.cluster->MakeServiceDatabase("future", error)) << error;
    const std::string small = std::string(VELMORA_DATA) + "/pgn/Carlsen8games.pgn";
    // An ordinary import comes first, so that the schema and its table of migrations are there for
    // the row added next.
    ASSERT_EQ(Import(ImportConninfo("future"), {small}).status, 0);
    ASSERT_TRUE(shared.cluster->Execute(
        {"INSERT INTO velmora.schema_migrations (version, description) VALUES (" +
         std::to_string(pg::SchemaVersion + 1) + ", 'from a newer program')"},
        error, "future"))
        << error;
    const auto import = Import(ImportConninfo("future"), {small});
    EXPECT_EQ(import.status, 1);
    EXPECT_NE(import.out.find("newer than this program's"), std::string::npos) << import.out;
    test_support::ServerProcess server({"--postgres", ServiceConninfo("future")},
                                       *shared.dir / "future.log", std::chrono::seconds(30));
    EXPECT_FALSE(server.Listening());
    EXPECT_NE(server.Log().find("a newer velmora-server made it"), std::string::npos)
        << server.Log();
}

// Eight clients send ten rounds of three requests, 240 in all, half to each server. With two
// connections and four clients, each server has to share its connections out.
TEST(PostgresStore, TwoServersOnOneDatabaseAnswerAlike) {
    const std::vector<std::string> arguments = {"--postgres", ServiceConninfo(), "--connections",
                                                "2"};
    test_support::ServerProcess first(arguments, *shared.dir / "first.log");
    test_support::ServerProcess second(arguments, *shared.dir / "second.log");
    ASSERT_TRUE(first.Listening()) << first.Log();
    ASSERT_TRUE(second.Listening()) << second.Log();
    const Service files = FileService(shared.files);
    chess::GuiPosition start;
    start.SetStartPosition();
    const std::string targets[] = {
        online::SearchRequestTarget(u"(|(white=capablanca*)(black=capablanca*))"),
        online::SearchRequestTarget(u"(&(date>=1900)(result=1-0))"),
        online::TreeRequestTarget(true,
                                  *online::PositionTextBytes(start, online::PositionForm::Full)),
    };
    // Requests from several clients at once to both.
    std::vector<std::thread> clients;
    // The clients count differences in an atomic instead of asserting in their threads; the total
    // is checked once they have all been joined.
    std::atomic<int> differing{0};
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < 10; ++i)
                for (const std::string& target : targets) {
                    // Odd-numbered clients ask the first server, even-numbered ones the second.
                    const auto answer =
                        test_support::RawGet((c % 2 ? first : second).Port(), target);
                    if (answer.status != 200 || answer.body != files.Handle(target).body)
                        ++differing;
                }
        });
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(differing.load(), 0);
    // Both servers must also end with status 0 when stopped after the load.
    EXPECT_EQ(first.Stop(), 0);
    EXPECT_EQ(second.Stop(), 0);
}

}  // namespace
}  // namespace velmora::server
