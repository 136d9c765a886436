// The book as the search driver uses it: a hit answers at once with score
// 100000 and no search; mode 0 and infinite analysis never open the file; a
// book move that is not legal in the root lets the search run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "book/book.h"
#include "book_fixture.h"
#include "interface/quellar.h"

namespace {

constexpr int32_t kBookScore = 100000;

class BookEngineSearchTest : public BookEngineTest {};

TEST_F(BookEngineSearchTest, AHitIsOneLineWithTheBookScoreAndNoSearch) {
    WriteBook(BookPath(), {RecordFor(kStartFen, "e2e4", 1)});
    QuellarSetParam("Opening Book", "2");
    const std::vector<SeenLine> lines = Analyse("startpos", "depth 6");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "e2e4");
    EXPECT_EQ(lines[0].score, kBookScore);
}

TEST_F(BookEngineSearchTest, ModeZeroAndInfiniteAnalysisNeverOpenTheBook) {
    WriteBook(BookPath(), {RecordFor(kStartFen, "e2e4", 1)});
    const uint64_t before = BookFileOpenCount();
    QuellarSetParam("Opening Book", "0");
    std::vector<SeenLine> lines = Analyse("startpos", "depth 3");
    EXPECT_EQ(BookFileOpenCount(), before);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().score, kBookScore);

    QuellarSetParam("Opening Book", "2");
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QuellarStopAnalyse();
    });
    lines = Analyse("startpos", "infinite");
    stopper.join();
    EXPECT_EQ(BookFileOpenCount(), before);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().score, kBookScore);

    // The same book does answer a finite search: the file was there to open.
    lines = Analyse("startpos", "depth 3");
    EXPECT_EQ(BookFileOpenCount(), before + 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].score, kBookScore);
}

TEST_F(BookEngineSearchTest, CastlingWithoutTheRightIsSkippedAndTheEngineSearches) {
    // The key ignores castling rights, so the record matches both positions.
    const std::string withRights = "r3k2r/pppq1ppp/2n2n2/4p3/4P3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1";
    const std::string withoutRights = "r3k2r/pppq1ppp/2n2n2/4p3/4P3/2N2N2/PPPQ1PPP/R3K2R w - - 0 1";
    ASSERT_EQ(BookKeyOf(withRights), BookKeyOf(withoutRights));
    WriteBook(BookPath(), {RecordFor(withRights, "e1g1", 4)});
    QuellarSetParam("Opening Book", "4");

    std::vector<SeenLine> lines = Analyse(withRights, "depth 3");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "e1g1");
    EXPECT_EQ(lines[0].score, kBookScore);

    lines = Analyse(withoutRights, "depth 3");
    ASSERT_FALSE(lines.empty());
    for (const SeenLine& l : lines) EXPECT_NE(l.score, kBookScore) << l.text;
    EXPECT_NE(FirstWord(lines.back().text), "e1g1");
}

}  // namespace
