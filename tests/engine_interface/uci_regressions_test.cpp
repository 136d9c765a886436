// Inputs that once crashed or hung velmora-uci (data/regressions and its
// README), fed to the built program: each must get its answer and leave the
// program able to go on and to quit. Under the sanitizer builds the program
// is built with them, so a report ends it and the answer never comes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "info_text.h"
#include "support/uci_process.h"

namespace {

using velmora::test_support::UciProcess;

std::vector<std::string> FileLines(const std::string& name) {
    std::ifstream in(std::string(VELMORA_DATA) + "/regressions/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_FALSE(lines.empty()) << "no regression input " << name;
    return lines;
}

struct Case {
    const char* name;
    std::vector<std::string> send;
    const char* answer;  // the line that must come
};

TEST(UciRegressions, EveryInputGetsItsAnswer) {
    std::vector<std::string> hashDuringSearch = FileLines("uci-hashkb-during-search.txt");
    hashDuringSearch.push_back("setoption name Hash value 16");
    hashDuringSearch.push_back("setoption name Clear Hash");
    hashDuringSearch.push_back("ucinewgame");
    hashDuringSearch.push_back("stop");
    const Case cases[] = {
        {"hash size changed while go searches", hashDuringSearch, "bestmove"},
        {"extreme clock values", FileLines("uci-extreme-clock.txt"), "bestmove"},
        {"perft deeper than the ply records",
         {"position startpos", "go perft 100"},
         "info string perft depth must be 1 to"},
        {"perft ended by stop", {"position startpos", "go perft 8", "stop"}, "info string perft"},
        {"negative and enormous times",
         {"position startpos", "go wtime -5 btime 2147483647 winc -2147483648 movestogo -3"},
         "bestmove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UciProcess uci;
        for (const std::string& line : c.send) uci.Send(line);
        uci.ReadUntil(c.answer, 30000);
        uci.Send("isready");
        uci.ReadUntil("readyok", 30000);
        uci.Send("quit");
        EXPECT_EQ(uci.Wait(30000), 0);
    }
}

TEST(UciRegressions, QuitEndsARunningPerft) {
    UciProcess uci;
    uci.Send("position startpos");
    uci.Send("go perft 9");
    uci.Send("quit");
    EXPECT_EQ(uci.Wait(30000), 0) << "the count would run for hours";
}

// The engine gives no move where the game is drawn by rule; a host must still
// get a legal one while the position has any.
TEST(UciRegressions, BestmoveIsLegalWhereTheEngineGivesNone) {
    const char* fens[] = {
        "8/8/4k3/8/8/4K3/8/8 w - - 0 1",      // bare kings
        "8/8/4k3/8/8/4K3/8/4N3 b - - 0 1",    // king and knight against king
        "8/8/4k3/8/8/4K3/8/R7 w - - 100 90",  // the fifty moves are over
    };
    UciProcess uci;
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        uci.Send(std::string("position fen ") + fen);
        uci.Send("go movetime 50");
        const std::string best = SecondWord(uci.ReadUntil("bestmove", 30000).back());
        uint16_t flags = 0;
        ASSERT_TRUE(ParseFen(fen, gamePosition.board, gamePosition.side, flags));
        gamePosition.flags = flags;
        ResetHistory(gamePosition.board, gamePosition.side, gamePosition.flags);
        EXPECT_NE(ParseLegalMove(best.c_str()), kNoMove) << "bestmove " << best;
    }
    // Mate and stalemate have no move to give.
    uci.Send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    uci.Send("go movetime 50");
    EXPECT_EQ(uci.ReadUntil("bestmove", 30000).back(), "bestmove 0000");
}

}  // namespace
