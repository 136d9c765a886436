// The book lookup: how weights count in the four modes, which records are
// never played, keys by side to move, and reads of damaged or changing files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>

#include "board/position.h"
#include "book/book.h"
#include "book_fixture.h"
#include "interface/engine_params.h"

namespace {

const char* const kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

class BookLookupTest : public BookEngineTest {
  protected:
    void TearDown() override {
        SetBookRandomForTesting(nullptr);
        BookEngineTest::TearDown();
    }
    // The root list of the start position as the driver hands it over.
    static const MoveListEntry* StartRootList() {
        static MoveListEntry list[kRootMoveEntries];
        SetPosition("startpos");
        Move moves[256];
        const int n = GameLegalMoves(moves, 256);
        for (int i = 0; i < n; ++i) list[i] = {moves[i], 0};
        list[n] = {kNoMove, kListEnd};
        return list;
    }
    // How often each move comes out when r runs once through 0 ... count-1.
    std::map<std::string, int> ExactShares(int mode, int& count) {
        BookCandidates candidates;
        CollectBookCandidates(BookPath(), BookKeyOf(kStartFen), mode, candidates);
        count = candidates.count;
        std::map<std::string, int> shares;
        uint32_t r = 0;
        SetBookRandomForTesting([&r] { return r++; });
        const MoveListEntry* list = StartRootList();
        for (int i = 0; i < count; ++i) {
            char text[6];
            MoveToText(BookLookup(BookPath(), BookKeyOf(kStartFen), mode, list), text);
            ++shares[text];
        }
        return shares;
    }
};

TEST_F(BookLookupTest, WeightsThreeAndOneCountAsTheModesSay) {
    WriteBook(BookPath(), {RecordFor(kStartFen, "e2e4", 3), RecordFor(kStartFen, "d2d4", 1)});
    struct Case {
        int mode, candidates, e4, d4;
    } cases[] = {
        {kBookWide, 2, 1, 1},         // 1/2 each
        {kBookNormal, 4, 3, 1},       // 3/4
        {kBookTournament, 10, 9, 1},  // 9/10
        {kBookBest, 1, 1, 0},         // always the heavier move
    };
    for (const Case& c : cases) {
        int count = 0;
        std::map<std::string, int> shares = ExactShares(c.mode, count);
        EXPECT_EQ(count, c.candidates) << "mode " << c.mode;
        EXPECT_EQ(shares["e2e4"], c.e4) << "mode " << c.mode;
        EXPECT_EQ(shares["d2d4"], c.d4) << "mode " << c.mode;
    }
}

TEST_F(BookLookupTest, SeededDrawsGiveTheExpectedFrequencies) {
    WriteBook(BookPath(), {RecordFor(kStartFen, "d2d4", 1), RecordFor(kStartFen, "e2e4", 3)});
    std::mt19937 generator(12345);
    SetBookRandomForTesting([&generator] { return generator(); });
    const MoveListEntry* list = StartRootList();
    const Move e4 = ParseLegalMove("e2e4");
    struct Case {
        int mode;
        double e4Share;
    } cases[] = {{kBookWide, 0.5}, {kBookNormal, 0.75}, {kBookTournament, 0.9}, {kBookBest, 1.0}};
    constexpr int kDraws = 4000;
    for (const Case& c : cases) {
        int e4Count = 0;
        for (int i = 0; i < kDraws; ++i)
            e4Count += BookLookup(BookPath(), BookKeyOf(kStartFen), c.mode, list) == e4;
        // Four standard deviations of a binomial count at most 4 * sqrt(4000 / 4) = 127.
        EXPECT_NEAR(e4Count, c.e4Share * kDraws, 127) << "mode " << c.mode;
    }
}

TEST_F(BookLookupTest, TheDefaultGeneratorLeavesTheCGeneratorAlone) {
    WriteBook(BookPath(), {RecordFor(kStartFen, "e2e4", 1), RecordFor(kStartFen, "d2d4", 1),
                           RecordFor(kStartFen, "c2c4", 1), RecordFor(kStartFen, "g1f3", 1)});
    const MoveListEntry* list = StartRootList();
    // The host's sequence of rand() is the same with and without a lookup in
    // between: the book neither seeds nor draws from it.
    std::srand(42);
    const int first = std::rand(), second = std::rand();
    std::srand(42);
    EXPECT_EQ(std::rand(), first);
    ASSERT_NE(BookLookup(BookPath(), BookKeyOf(kStartFen), kBookWide, list), kNoMove);
    EXPECT_EQ(std::rand(), second);
    // Seeded anew from the tick count, lookups over many ticks give every move.
    std::map<Move, int> seen;
    for (int i = 0; i < 200 && seen.size() < 4; ++i) {
        ++seen[BookLookup(BookPath(), BookKeyOf(kStartFen), kBookWide, list)];
        usleep(1500);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.count(kNoMove), 0u);
}

TEST_F(BookLookupTest, WeightsBelowOneAreNeverPlayed) {
    const BookRecord one = RecordFor(kStartFen, "g1f3", 1);
    WriteBook(BookPath(), {RecordFor(kStartFen, "e2e4", 0), RecordFor(kStartFen, "d2d4", -1),
                           RecordFor(kStartFen, "c2c4", -128), one});
    for (int mode = kBookWide; mode <= kBookBest; ++mode) {
        BookCandidates candidates;
        ASSERT_TRUE(CollectBookCandidates(BookPath(), one.key, mode, candidates));
        ASSERT_EQ(candidates.count, 1) << "mode " << mode;
        EXPECT_EQ(candidates.entries[0].from, one.from);
        EXPECT_EQ(candidates.entries[0].to, one.to);
    }
    WriteBook(BookPath(), {RecordFor(kStartFen, "e2e4", 0), RecordFor(kStartFen, "d2d4", -5)});
    for (int mode = kBookWide; mode <= kBookBest; ++mode) {
        BookCandidates candidates;
        EXPECT_FALSE(CollectBookCandidates(BookPath(), one.key, mode, candidates));
        EXPECT_EQ(candidates.count, 0);
    }
}

TEST_F(BookLookupTest, TheCandidateAreaHoldsAtMost369WhateverTheWeights) {
    // Mode 3 squares: 127 * 127 per record; mode 2: 127 per record, four of
    // them more than 369. Beyond the area nothing may be written (the
    // sanitizer build would see it) and the count stays at the limit.
    std::vector<BookRecord> records;
    for (const char* m : {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3"})
        records.push_back(RecordFor(kStartFen, m, 127));
    WriteBook(BookPath(), records);
    for (int mode : {kBookNormal, kBookTournament}) {
        BookCandidates candidates;
        ASSERT_TRUE(CollectBookCandidates(BookPath(), records[0].key, mode, candidates));
        EXPECT_EQ(candidates.count, kMaxBookCandidates) << "mode " << mode;
    }
    BookCandidates wide;
    ASSERT_TRUE(CollectBookCandidates(BookPath(), records[0].key, kBookWide, wide));
    EXPECT_EQ(wide.count, 6);
}

TEST_F(BookLookupTest, ABlackToMoveKeyNeverAnswersTheWhitePosition) {
    // The same board with the other side to move: only the side's own key hits.
    const std::string whiteToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1";
    EXPECT_EQ(BookKeyOf(whiteToMove) ^ BookKeyOf(kAfterE4), kBlackBookKeyXor);
    WriteBook(BookPath(), {RecordFor(kAfterE4, "e7e5", 5)});
    BookCandidates candidates;
    EXPECT_TRUE(CollectBookCandidates(BookPath(), BookKeyOf(kAfterE4), kBookNormal, candidates));
    EXPECT_FALSE(
        CollectBookCandidates(BookPath(), BookKeyOf(whiteToMove), kBookNormal, candidates));
}

TEST_F(BookLookupTest, EveryRecordOfThePositionIsFoundAmongManyKeys) {
    // Thousands of other keys around the position, which has records on both
    // sides of where the binary search lands; the first and last keys of the
    // file are found as well.
    std::vector<BookRecord> records;
    std::mt19937 generator(7);
    const uint32_t key = BookKeyOf(kStartFen);
    for (int i = 0; i < 5000; ++i) {
        uint32_t k = generator();
        if (k != key) records.push_back({k, 9, 17, 0, 1});
    }
    for (const char* m : {"a2a3", "b2b4", "c2c4", "d2d4", "e2e4", "g1f3", "b1c3"})
        records.push_back(RecordFor(kStartFen, m, 1));
    std::stable_sort(records.begin(), records.end(),
                     [](const BookRecord& a, const BookRecord& b) { return a.key < b.key; });
    WriteBook(BookPath(), records);
    BookCandidates candidates;
    ASSERT_TRUE(CollectBookCandidates(BookPath(), key, kBookWide, candidates));
    EXPECT_EQ(candidates.count, 7);
    EXPECT_TRUE(CollectBookCandidates(BookPath(), records.front().key, kBookWide, candidates));
    EXPECT_TRUE(CollectBookCandidates(BookPath(), records.back().key, kBookWide, candidates));
    EXPECT_FALSE(CollectBookCandidates(BookPath(), records.back().key + 1, kBookWide, candidates));
}

TEST_F(BookLookupTest, DamagedFilesGiveNoMoveOrIgnoreTheirTail) {
    const BookRecord e4 = RecordFor(kStartFen, "e2e4", 1);
    BookCandidates candidates;
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool found;
    };
    std::vector<unsigned char> whole(kBookRecordBytes);
    EncodeBookRecord(e4, whole.data());
    std::vector<unsigned char> withTail = whole;
    withTail.insert(withTail.end(), {0xff, 0xff, 0xff, 0xff, 1, 2, 3});  // a torn record
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"shorter than a record", {whole.begin(), whole.begin() + 7}, false},
        {"one record", whole, true},
        {"one record and a torn one", withTail, true},
    };
    for (const Case& c : cases) {
        WriteBytes(BookPath(), c.bytes);
        EXPECT_EQ(CollectBookCandidates(BookPath(), e4.key, kBookNormal, candidates), c.found)
            << c.name;
    }
    std::filesystem::remove(BookPath());
    EXPECT_FALSE(CollectBookCandidates(BookPath(), e4.key, kBookNormal, candidates));
    WriteBook(BookPath(), {e4});
    EXPECT_FALSE(CollectBookCandidates(BookPath(), e4.key, kBookOff, candidates));
    EXPECT_FALSE(CollectBookCandidates(BookPath(), e4.key, 5, candidates));
}

TEST_F(BookLookupTest, AReplacedFileIsUsedFromTheNextLookupOn) {
    const MoveListEntry* list = StartRootList();
    WriteBook(BookPath(), {RecordFor(kStartFen, "e2e4", 1)});
    EXPECT_EQ(BookLookup(BookPath(), BookKeyOf(kStartFen), kBookNormal, list),
              ParseLegalMove("e2e4"));
    const auto next = dir_ / "next.pbk";
    WriteBook(next, {RecordFor(kStartFen, "d2d4", 1)});
    std::filesystem::rename(next, BookPath());
    EXPECT_EQ(BookLookup(BookPath(), BookKeyOf(kStartFen), kBookNormal, list),
              ParseLegalMove("d2d4"));
}

TEST_F(BookLookupTest, OffsetsBeyondFourGigabytesAreReached) {
    // A sparse file: 600 million zero records (key 0), then the position's
    // record at an offset past 4 GiB, where 32-bit offsets would wrap.
    const int64_t zeroRecords = 600'000'000;
    {
        std::FILE* f = std::fopen(BookPath().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::error_code ec;
    std::filesystem::resize_file(BookPath(), zeroRecords * kBookRecordBytes, ec);
    if (ec) GTEST_SKIP() << "no sparse file here: " << ec.message();
    const BookRecord e4 = RecordFor(kStartFen, "e2e4", 2);
    unsigned char bytes[kBookRecordBytes];
    EncodeBookRecord(e4, bytes);
    std::FILE* f = std::fopen(BookPath().c_str(), "ab");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes, 1, sizeof bytes, f), sizeof bytes);
    std::fclose(f);
    BookCandidates candidates;
    ASSERT_TRUE(CollectBookCandidates(BookPath(), e4.key, kBookNormal, candidates));
    EXPECT_EQ(candidates.count, 2);
    EXPECT_EQ(candidates.entries[0].to, e4.to);
    std::filesystem::remove(BookPath());
}

}  // namespace
