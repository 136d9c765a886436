// Damaged, empty, oversized and random book and learning files: the readers
// stay inside their areas and the engine goes on searching normally. The
// search that qualifies writes the learning file.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "board/position.h"
#include "book/book.h"
#include "book/learning.h"
#include "book_fixture.h"
#include "interface/engine_params.h"
#include "interface/quellar.h"
#include "search/hash_tables.h"

namespace {

// Writes broken book and learning files where the engine looks for them and checks what the
// readers and the search make of them. Two tests call the lookup functions directly with random
// bytes from fixed seeds, so a failing round comes up again on the next run; the others set engine
// parameters and run whole searches. The tests share the engine's tables, parameters and file
// paths through the fixture, so hash entries and files are cleared wherever an earlier search
// could blur the result.
const char* const kWac1 = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
const char* const kMiddlegame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1";

// The generator is passed by reference so that successive calls continue one sequence; a copy
// would give the same bytes each time.
std::vector<unsigned char> RandomBytes(std::mt19937& g, size_t n) {
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes) b = static_cast<unsigned char>(g());
    return bytes;
}

class DamagedFilesTest : public BookEngineTest {
  protected:
    void TearDown() override {
        // The random book test installs a function that refers to a generator local to its body,
        // so it must not stay in place for the next test.
        SetBookRandomForTesting(nullptr);
        BookEngineTest::TearDown();
    }
    // A search from the FEN ends with a line whose first move is legal there.
    void ExpectNormalSearch(const std::string& fen, const std::string& label) {
        const std::vector<SeenLine> lines = Analyse(fen, "depth 4");
        ASSERT_FALSE(lines.empty()) << label;
        const std::string move = FirstWord(lines.back().text);
        // LegalMoveIn gives kNoMove when the text is no legal move of the position, so an empty or
        // foreign first word fails here.
        EXPECT_NE(LegalMoveIn(fen, move), kNoMove) << label << ": " << move;
    }
};

TEST_F(DamagedFilesTest, RandomBooksNeverOverrunTheCandidatesNorPlayForeignMoves) {
    std::mt19937 g(2024);
    SetPosition("startpos");
    Move moves[256];
    const int n = GameLegalMoves(moves, 256);
    MoveListEntry list[kRootMoveEntries];
    for (int i = 0; i < n; ++i) list[i] = {moves[i], 0};
    // The list ends with a marker entry, so the array needs one slot more than there are moves:
    // the 20 moves of the start position fill slots 0 to 19 and the marker goes into slot 20.
    list[n] = {kNoMove, kListEnd};
    SetBookRandomForTesting([&g] { return static_cast<uint32_t>(g()); });

    for (int round = 0; round < 300; ++round) {
        // The length is 0 to 2999 bytes, so empty files and files ending in a partial record both
        // come up.
        std::vector<unsigned char> bytes = RandomBytes(g, g() % 3000);
        // Half of the files with sorted keys, so the binary search finds things
        // and the scans run over positions with many records.
        if (round % 2 == 0) {
            const size_t records = bytes.size() / kBookRecordBytes;
            std::vector<BookRecord> r(records);
            for (size_t i = 0; i < records; ++i) {
                r[i] = DecodeBookRecord(bytes.data() + i * kBookRecordBytes);
                // The keys become 0 to 3, the very values asked for below, so in these rounds the
                // lookups meet long runs of equal keys.
                r[i].key &= 3;  // few keys, many records each
            }
            std::sort(r.begin(), r.end(),
                      [](const BookRecord& a, const BookRecord& b) { return a.key < b.key; });
            for (size_t i = 0; i < records; ++i)
                EncodeBookRecord(r[i], bytes.data() + i * kBookRecordBytes);
        }
        WriteBytes(BookPath(), bytes);
        // The set is read from the final bytes, after any sorting, and holds the moves of the
        // whole records only. A candidate outside it would have come from the partial tail or from
        // beyond the file.
        std::set<std::tuple<int, int, int>> inFile;
        for (size_t i = 0; i + kBookRecordBytes <= bytes.size(); i += kBookRecordBytes) {
            const BookRecord r = DecodeBookRecord(bytes.data() + i);
            inFile.insert({r.from, r.to, r.promotion});
        }
        for (uint32_t key : {0u, 1u, 2u, 3u, static_cast<uint32_t>(g())}) {
            // The range takes in the off mode and one value past the last mode, so the bound on
            // the count is also checked for a mode that does not exist.
            for (int mode = kBookOff; mode <= kBookBest + 1; ++mode) {
                BookCandidates c;
                CollectBookCandidates(BookPath(), key, mode, c);
                ASSERT_LE(c.count, kMaxBookCandidates);
                for (int i = 0; i < c.count; ++i) {
                    const BookCandidate& e = c.entries[i];
                    ASSERT_TRUE(inFile.count({e.from, e.to, e.promotion}));
                }
                const Move m = BookLookup(BookPath(), key, mode, list);
                if (m != kNoMove) {
                    // The records name arbitrary squares, so a move the lookup returns has to be
                    // one of the legal moves handed to it in the list.
                    EXPECT_NE(std::find(moves, moves + n, m), moves + n);
                }
            }
        }
    }
}

TEST_F(DamagedFilesTest, RandomLearningRecordsPlantNothingUnsound) {
    std::mt19937 g(77);
    SetPosition("startpos");
    const uint32_t signature = LearningSettingsSignature();
    for (int round = 0; round < 200; ++round) {
        std::vector<unsigned char> bytes = RandomBytes(g, g() % 4000);
        // Most records pass the signature and piece filters, so the
        // validation and planting see the random moves.
        for (size_t i = 0; i + kLearnRecordBytes <= bytes.size(); i += kLearnRecordBytes) {
            LearnRecord r = DecodeLearnRecord(bytes.data() + i);
            if (g() % 4) {
                r.settingsSignature = signature;
                r.pieceCount = 30;
            }
            EncodeLearnRecord(r, bytes.data() + i);
        }
        WriteBytes(LearnPath(), bytes);
        // With the table emptied, an entry found below comes from this round's file and not from
        // an earlier one.
        ClearMainTable();
        LookUpLearnedRecords(searchContext, BoardRoot());
        for (size_t i = 0; i + kLearnRecordBytes <= bytes.size(); i += kLearnRecordBytes) {
            const LearnRecord r = DecodeLearnRecord(bytes.data() + i);
            TTEntry e;
            // The side byte is random, so it is checked before ProbeMain uses it. Finding an entry
            // is not yet a failure; only finding the unsound record's move in it is.
            if (!LearnRecordIsSound(r) && r.side <= 1 && ProbeMain(r.side, r.key, r.lock, e)) {
                EXPECT_NE(e.move, r.move) << "an unsound record was planted";
            }
        }
    }
    ExpectNormalSearch("startpos", "after random learning files");
}

TEST_F(DamagedFilesTest, TheEngineSearchesWithEveryKindOfBrokenFile) {
    QuellarSetParam("Opening Book", "2");
    QuellarSetParam("Position Learning", "true");
    std::mt19937 g(5);
    struct Case {
        const char* name;
        std::vector<unsigned char> book, learn;
    };
    std::vector<unsigned char> book(kBookRecordBytes), learn(kLearnRecordBytes);
    EncodeBookRecord(RecordFor(kMiddlegame, "a1a8", 5), book.data());  // not a legal move
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"truncated", {book.begin(), book.begin() + 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"random", RandomBytes(g, 65536), RandomBytes(g, 65536)},
        {"record with an illegal move and a tail",
         [&] {
             auto b = book;
             b.push_back(7);
             return b;
         }(),
         RandomBytes(g, 100)},
    };
    for (const Case& c : cases) {
        WriteBytes(BookPath(), c.book);
        WriteBytes(LearnPath(), c.learn);
        ExpectNormalSearch(kMiddlegame, c.name);
    }
    // Oversized: gigabyte files, sparse where the file system allows it.
    std::error_code ec;
    // The size is 3221225472 bytes, more than a signed 32-bit number can hold, so the operand is
    // widened before the shift. Resizing adds to the files left by the last case.
    std::filesystem::resize_file(BookPath(), int64_t{3} << 30, ec);
    if (!ec) std::filesystem::resize_file(LearnPath(), int64_t{1} << 30, ec);
    if (ec) GTEST_SKIP() << "no large sparse files here: " << ec.message();
    ExpectNormalSearch(kMiddlegame, "oversized");
    // Initialisation cuts the oversized learning file down.
    ASSERT_GT(Restart(), 0);
    // The limit is a whole number of records, 1843, so the cut leaves no partial record at the
    // end.
    EXPECT_EQ(std::filesystem::file_size(LearnPath()), 1843u * kLearnRecordBytes);
}

TEST_F(DamagedFilesTest, AQualifyingSearchWritesOneRecordAndOnlyWithLearningOn) {
    // On fresh tables the score jumps once the mate comes into view, so the
    // search qualifies.
    QuellarSetParam("Position Learning", "true");
    const std::vector<SeenLine> lines = Analyse(kWac1, "depth 8");
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(std::filesystem::exists(LearnPath()));
    const std::vector<unsigned char> bytes = ReadBytes(LearnPath());
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kLearnRecordBytes));
    const LearnRecord r = DecodeLearnRecord(bytes.data());
    // The search is over, so the position is set again to have a root whose key and lock can be
    // compared with the stored ones.
    SetPosition(kWac1);
    const PlyRecord* root = BoardRoot();
    EXPECT_TRUE(LearnRecordIsSound(r));
    EXPECT_EQ(r.lock, root->lock);
    EXPECT_EQ(r.key, root->key);
    EXPECT_EQ(r.side, kWhite);
    EXPECT_EQ(r.settingsSignature, LearningSettingsSignature());
    char text[6];
    MoveToText(r.move, text);
    // The stored move has to be the first move of the last line the search reported.
    EXPECT_EQ(text, FirstWord(lines.back().text));

    // The same search with learning off writes nothing.
    std::filesystem::remove(LearnPath());
    QuellarSetParam("Position Learning", "false");
    // The tables still hold the first search. Without clearing them the score might not jump
    // again, and the missing file would then say nothing about the learning switch.
    QuellarSetParam("Clear Hash", "");
    Analyse(kWac1, "depth 8");
    EXPECT_FALSE(std::filesystem::exists(LearnPath()));
}

TEST_F(DamagedFilesTest, ACorruptLearningFileChangesNothingButLearnedEntries) {
    QuellarSetParam("Position Learning", "true");
    // Each call starts with an empty hash table and removes the learning file afterwards, so the
    // two searches differ only in the file written between them.
    auto search = [&] {
        QuellarSetParam("Clear Hash", "");
        const std::vector<SeenLine> lines = Analyse(kMiddlegame, "depth 6");
        std::filesystem::remove(LearnPath());
        return lines.empty() ? SeenLine{"", 0} : lines.back();
    };
    const SeenLine clean = search();
    std::mt19937 g(99);
    // The 16017 bytes are 500 blocks of 32 and 17 more, an odd length on purpose so that the file
    // does not end evenly.
    WriteBytes(LearnPath(), RandomBytes(g, 32 * 500 + 17));
    const SeenLine corrupt = search();
    EXPECT_EQ(corrupt.text, clean.text);
    EXPECT_EQ(corrupt.score, clean.score);
}

}  // namespace
