// The engine's command line on random and mutated commands, many of them sent
// while a search runs on another thread: in the interpreter itself, and to
// velmora-uci as a host would send them. Nothing may crash, hang or race
// (the sanitizer builds run these too), and the engine must still answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "interface/interpreter.h"
#include "search/search_entry.h"
#include "support/fuzz.h"
#include "support/uci_process.h"

namespace {

using velmora::test_support::FuzzRun;

// Words of valid commands stand beside numbers at and past the 32-bit limits, the impossible move
// a1a1, and an empty string and a tab that disturb the spacing. In 7k/5Q2/6K1/8/8/8/8/8 the side
// to move decides the end: with b it is stalemate, with w there is a mate in one.
const std::vector<std::string> kWords = {"setoption",
                                         "name",
                                         "value",
                                         "go",
                                         "position",
                                         "startpos",
                                         "fen",
                                         "moves",
                                         "stop",
                                         "ponderhit",
                                         "quit",
                                         "isready",
                                         "uci",
                                         "debug",
                                         "on",
                                         "off",
                                         "wtime",
                                         "btime",
                                         "winc",
                                         "binc",
                                         "movestogo",
                                         "depth",
                                         "movetime",
                                         "nodes",
                                         "mate",
                                         "infinite",
                                         "ponder",
                                         "searchmoves",
                                         "perft",
                                         "Hash",
                                         "HashKB",
                                         "Clear",
                                         "Hash",
                                         "MultiPV",
                                         "Opening",
                                         "Book",
                                         "Keep",
                                         "Tables",
                                         "Position",
                                         "Learning",
                                         "Style",
                                         "Aggressive",
                                         "Combinations",
                                         "All",
                                         "Knight",
                                         "Draw",
                                         "Score",
                                         "Selectivity",
                                         "Forward",
                                         "Pruning",
                                         "true",
                                         "false",
                                         "e2e4",
                                         "e7e5",
                                         "g1f3",
                                         "e7e8q",
                                         "a1a1",
                                         "0000",
                                         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
                                         "b",
                                         "w",
                                         "KQkq",
                                         "-",
                                         "8/8/4k3/8/8/4K3/8/8",
                                         "7k/5Q2/6K1/8/8/8/8/8",
                                         "0",
                                         "1",
                                         "-1",
                                         "3",
                                         "50",
                                         "2147483647",
                                         "-2147483648",
                                         "2147483648",
                                         "99999999999999999999",
                                         "",
                                         "\t",
                                         "eval",
                                         "ucinewgame"};

// Numbers a search may run under without taking minutes or gigabytes: the
// fuzz stops every search itself, and hash sizes stay small.
std::string Tame(std::string line) {
    // A line with both words anywhere in it is replaced whole, so "setoption name HashKB value
    // 2147483647" asks for 8 MB instead. This also swallows "Keep Hash Tables" with a value, while
    // a plain "Clear Hash" passes.
    if (line.find("Hash") != std::string::npos && line.find("value") != std::string::npos)
        return "setoption name Hash value 8";
    return line;
}

// Joins one to nine pieces, mostly from kWords, and then damages some of the lines. Tame comes
// last because a changed byte can still alter whether the text asks for a hash size.
std::string RandomLine(FuzzRun& run) {
    std::string line;
    const int n = 1 + static_cast<int>(run.Below(9));
    for (int i = 0; i < n; ++i) {
        if (i) line += run.Below(10) ? " " : "  ";
        if (run.Below(20) == 0)
            line += std::to_string(static_cast<long long>(run.Random()()) % 100000);
        else
            line += kWords[run.Below(kWords.size())];
    }
    // Now and then the bytes themselves go wrong.
    if (run.Below(12) == 0 && !line.empty())
        line[run.Below(line.size())] = static_cast<char>(run.Below(256));
    // One line in forty gets a tail of up to 2999 letters, far longer than any real command word.
    if (run.Below(40) == 0) {
        line += ' ';
        line.append(run.Below(3000), 'x');
    }
    return Tame(line);
}

// A go that starts a search the loop can stop: never perft beyond a few
// plies, never a search that must end by itself.
std::string RandomGo(FuzzRun& run) {
    // A negative depth, the lowest 32-bit wtime and a bare "go" are in the mix, and perft stays at
    // 6 plies. Some of these end by themselves, but "go infinite" runs until it is stopped, so a
    // caller has to send stop in any case.
    static const std::vector<std::string> goes = {"go infinite",
                                                  "go depth 99",
                                                  "go movetime 2147483647",
                                                  "go ponder",
                                                  "go nodes 5",
                                                  "go mate 3",
                                                  "go wtime 1 btime 1",
                                                  "go wtime -2147483648 movestogo 2147483647",
                                                  "go perft 6",
                                                  "go searchmoves e2e4 d2d4",
                                                  "go depth -5",
                                                  "go"};
    return goes[run.Below(goes.size())];
}

using FuzzEngine = EngineTest;

// Each round sets a position, starts a search on a second thread, sends up to 11 lines meanwhile,
// stops and joins the search, and sends up to 3 more with nothing running. The position comes
// first because one sent during a go is ignored.
TEST_F(FuzzEngine, CommandLinesDuringAndBetweenSearches) {
    FuzzRun run("engine-commands", 400);
    Command("debug off");
    while (run.Next()) {
        Command(run.Below(2) ? "position startpos moves e2e4" : "position startpos");
        std::atomic<bool> done{false};
        // RandomGo is called in the capture and so on the test's own thread. Inside the lambda
        // body it would draw from run while the loop below does the same, a race on the random
        // state.
        std::thread search([&, go = RandomGo(run)] {
            ExecuteCommand(go);
            done = true;
        });
        for (int k = static_cast<int>(run.Below(12)); k > 0 && !done; --k) {
            const std::string line = RandomLine(run);
            // A go here would run on this thread once the search has ended.
            const auto words = SplitWords(line);
            // A "go infinite" sent here would hold this thread for good, as the stop loop below
            // would never be reached.
            if (!words.empty() && words[0] == "go") continue;
            // One line in three waits up to 2999 microseconds first, so commands fall at varied
            // moments of the search, its very start included.
            if (run.Below(3) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(run.Below(3000)));
            Command(line);
        }
        // Repeated until done is set, because a stop that arrives before the search has begun is
        // cleared when it starts.
        while (!done) {
            ExecuteCommand("stop");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Needed in every round: destroying a std::thread that is still joinable terminates the
        // program.
        search.join();
        // Commands between searches, with nothing running.
        for (int k = static_cast<int>(run.Below(4)); k > 0; --k) {
            const std::string line = RandomLine(run);
            const auto words = SplitWords(line);
            if (words.empty() || words[0] != "go") Command(line);
        }
        if (run.Inputs() % 50 == 0) {
            // Still an engine: a shallow search reports a line.
            callbackLog.Clear();
            // Earlier random lines may have changed MultiPV and the position, so both are set
            // afresh. The log is emptied as well, or an old line could pass for one from this
            // search.
            Command("setoption name MultiPV value 1");
            Command("position startpos");
            Command("go depth 2");
            ASSERT_FALSE(callbackLog.lines.empty()) << "after input " << run.Inputs();
        }
    }
}

// Each session is a new process given 40 to 99 draws: of six, one is a go, one a stop or
// ucinewgame, and four are random lines. Unlike in the test above, random lines that start with go
// are sent too, since the search runs in the other process and cannot hold this thread.
TEST(Fuzz, VelmoraUciAnswersAfterAnyCommands) {
    FuzzRun run("velmora-uci", 4);
    while (run.Next()) {
        velmora::test_support::UciProcess uci;
        ASSERT_TRUE(uci.Started());
        const int lines = 40 + static_cast<int>(run.Below(60));
        for (int i = 0; i < lines; ++i) {
            std::string line;
            switch (run.Below(6)) {
                case 0:
                    line = RandomGo(run);
                    break;
                case 1:
                    line = run.Below(2) ? "stop" : "ucinewgame";
                    break;
                default:
                    line = RandomLine(run);
                    break;
            }
            // The session ends with its own quit; the tool's words are split
            // at any white space.
            std::istringstream words(line);
            std::string first;
            words >> first;
            // A line break inside the text would make two commands of it, and the second could be
            // a quit that the first-word test does not see: "stop", a break and "quit" would end
            // the session early.
            if (first == "quit" || line.find('\n') != std::string::npos ||
                line.find('\r') != std::string::npos)
                continue;
            uci.Send(line);
            // One line in four is followed by a pause of up to 19 ms, which gives a search time to
            // get going before the next command.
            if (run.Below(4) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(run.Below(20)));
        }
        // This ends a search the lines above may have left running. The test then waits for the
        // answer to isready before it sends quit, and exit status 0 shows that the process ended
        // in the normal way.
        uci.Send("stop");
        uci.Send("isready");
        uci.ReadUntil("readyok", 60000);
        uci.Send("quit");
        ASSERT_EQ(uci.Wait(60000), 0) << "session " << run.Inputs();
    }
}

}  // namespace
