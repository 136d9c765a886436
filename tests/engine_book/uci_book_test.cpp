// velmora-uci with a copy of the shipped book in its engine directory: the book
// options are offered, a book move is reported and played at once, mode 0 searches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/uci_process.h"

namespace {

using velmora::test_support::UciProcess;

// velmora-uci in a scratch directory that holds a copy of the shipped book.
constexpr auto kShippedBook = UciProcess::EngineDir::kScratchWithBook;

bool Has(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& l : lines)
        if (l.rfind(start, 0) == 0) return true;
    return false;
}

TEST(UciBookTest, TheBookOptionsAreOffered) {
    UciProcess uci(kShippedBook);
    ASSERT_TRUE(uci.Started());
    uci.Send("uci");
    const std::vector<std::string> lines = uci.ReadUntil("uciok");
    EXPECT_TRUE(Has(lines, "option name Opening Book type spin default 0 min 0 max 4"));
    EXPECT_TRUE(Has(lines, "option name Position Learning type check"));
    EXPECT_TRUE(Has(lines, "option name Clear PosLearning type button"));
}

TEST(UciBookTest, ModeTwoAnswersFromTheShippedBookAndVaries) {
    // Twenty runs of the tool, started together (each spends its start-up
    // measuring speed) and asked one after the other, a few ticks apart.
    constexpr int kRuns = 20;
    std::vector<std::unique_ptr<UciProcess>> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(std::make_unique<UciProcess>(kShippedBook));
        ASSERT_TRUE(runs.back()->Started());
        runs.back()->Send("setoption name Opening Book value 2");
        runs.back()->Send("setoption name Position Learning value false");
        runs.back()->Send("position startpos");
    }
    std::set<std::string> firstMoves;
    for (auto& uci : runs) {
        // Without the book this would think for a minute.
        uci->Send("go movetime 60000");
        const std::vector<std::string> lines = uci->ReadUntil("bestmove");
        ASSERT_GE(lines.size(), 2u);
        const std::string& book = lines[lines.size() - 2];
        ASSERT_EQ(book.rfind("info string book ", 0), 0u) << book;
        const std::string move = book.substr(17);
        EXPECT_EQ(lines.back().substr(0, 9 + move.size()), "bestmove " + move);
        EXPECT_FALSE(Has(lines, "info depth"));
        firstMoves.insert(move);
        usleep(3000);  // the next run draws with another tick
    }
    EXPECT_GE(firstMoves.size(), 2u);
    for (const std::string& m : firstMoves)
        EXPECT_TRUE(m == "e2e4" || m == "d2d4" || m == "c2c4" || m == "g1f3") << m;
}

TEST(UciBookTest, ModeZeroSearches) {
    UciProcess uci(kShippedBook);
    ASSERT_TRUE(uci.Started());
    uci.Send("setoption name Opening Book value 0");
    uci.Send("setoption name Position Learning value false");
    uci.Send("position startpos");
    uci.Send("go depth 3");
    const std::vector<std::string> lines = uci.ReadUntil("bestmove");
    EXPECT_TRUE(Has(lines, "info depth"));
    EXPECT_FALSE(Has(lines, "info string book"));
    EXPECT_TRUE(Has(lines, "bestmove"));
}

}  // namespace
