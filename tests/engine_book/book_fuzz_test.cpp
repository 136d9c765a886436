// The book and learning readers on mutated files: the shipped book with
// bytes changed, records doubled, keys bent and tails cut, and learning files
// of records that mostly pass the filters. Whatever the file, a lookup stays
// within its candidates and plays only legal moves, and a search goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/position.h"
#include "book/book.h"
#include "book/learning.h"
#include "book_fixture.h"
#include "interface/interpreter.h"
#include "interface/quellar.h"
#include "search/hash_tables.h"
#include "support/fuzz.h"

namespace {

using velmora::test_support::FuzzRun;

// Applies one to six edits in turn, each to the result of the one before, so a cut can leave
// little or nothing for the next. All choices come from the run's generator.
std::vector<unsigned char> MutateBytes(std::vector<unsigned char> bytes, FuzzRun& run) {
    const int edits = 1 + static_cast<int>(run.Below(6));
    for (int e = 0; e < edits; ++e) {
        // An empty vector gets offset 0 without a draw; the cases below either test for emptiness
        // or do nothing at that offset.
        const std::size_t at = bytes.empty() ? 0 : run.Below(bytes.size());
        switch (run.Below(6)) {
            case 0:
                if (!bytes.empty()) bytes[at] = static_cast<unsigned char>(run.Random()());
                break;
            case 1:  // a record doubled, keeping the file sorted where it was
                if (bytes.size() >= kBookRecordBytes) {
                    // Rounds down to the start of the record that holds the offset; the check
                    // below leaves out a torn last record.
                    const std::size_t r = at / kBookRecordBytes * kBookRecordBytes;
                    if (r + kBookRecordBytes <= bytes.size())
                        bytes.insert(
                            bytes.begin() + static_cast<std::ptrdiff_t>(r),
                            bytes.begin() + static_cast<std::ptrdiff_t>(r),
                            bytes.begin() + static_cast<std::ptrdiff_t>(r) + kBookRecordBytes);
                }
                break;
            case 2:  // cut, also inside a record
                // The offset is below the size, so a non-empty file loses at least one byte and
                // may lose them all.
                bytes.resize(at);
                break;
            case 3:  // a stretch of bytes out
                // Removes up to 63 bytes, clipped at the end of the file; later records may then
                // no longer start on a record boundary.
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(
                                                std::min(bytes.size(), at + run.Below(64))));
                break;
            case 4:  // a run of equal bytes (keys that collide)
                // The limit is drawn again for each byte, so long runs are rare: after 100 bytes
                // the run goes on for 99 of the 200 possible draws, and it cannot pass 199 bytes.
                for (std::size_t i = at; i < bytes.size() && i < at + run.Below(200); ++i)
                    bytes[i] = 0xFF;
                break;
            default:
                if (!bytes.empty()) bytes[at] ^= static_cast<unsigned char>(1u << run.Below(8));
                break;
        }
    }
    return bytes;
}

class FuzzBook : public BookEngineTest {};

TEST_F(FuzzBook, LookupsStayLegalWhateverTheBookHolds) {
    FuzzRun run("book-reader", 1500);
    const std::vector<unsigned char> shipped =
        ReadBytes(std::filesystem::path(VELMORA_ASSETS) / "book.pbk");
    ASSERT_FALSE(shipped.empty());
    while (run.Next()) {
        // About one input in five is an empty file, since no edit adds bytes to an empty vector;
        // the others start from the shipped book.
        const std::vector<unsigned char> bytes =
            run.Below(5) == 0 ? MutateBytes({}, run) : MutateBytes(shipped, run);
        WriteBytes(BookPath(), bytes);
        // A few plies into a game, where the book has something to say.
        std::string played;
        SetPosition("startpos");
        for (int ply = static_cast<int>(run.Below(7)); ply > 0; --ply) {
            Move legal[256];
            const int n = GameLegalMoves(legal, 256);
            if (n == 0) break;
            char text[6];
            MoveToText(legal[run.Below(static_cast<std::uint64_t>(n))], text);
            played += std::string(" ") + text;
            // The whole game is replayed from the start position each time, so the moves drawn
            // next are legal after all those before.
            ASSERT_EQ(ExecuteCommand("position startpos moves" + played), 1);
        }
        Move moves[256];
        const int n = GameLegalMoves(moves, 256);
        MoveListEntry list[kRootMoveEntries];
        for (int i = 0; i < n; ++i) list[i] = {moves[i], 0};
        // The end marker takes one entry beyond the n moves; the lookup is given no separate
        // count.
        list[n] = {kNoMove, kListEnd};
        const uint32_t key = BookKey(ComputeKeys(gamePosition.board).lock, gamePosition.side);
        // Runs one past the last mode, so that both the off mode and an unknown one are tried on
        // each file.
        for (int mode = kBookOff; mode <= kBookBest + 1; ++mode) {
            BookCandidates c;
            CollectBookCandidates(BookPath(), key, mode, c);
            ASSERT_LE(c.count, kMaxBookCandidates);
            const Move m = BookLookup(BookPath(), key, mode, list);
            if (m != kNoMove) {
                // kNoMove is a valid answer for a damaged book; any other move must be among the
                // legal ones generated above.
                ASSERT_NE(std::find(moves, moves + n, m), moves + n);
            }
        }
        if (run.Inputs() % 20 == 0) {
            // Modes 1 to 4 all have the book switched on, so the last line may come from the book
            // or from the search; its move must be legal either way.
            QuellarSetParam("Opening Book", std::to_string(1 + run.Below(4)).c_str());
            const std::vector<SeenLine> lines = Analyse(kStartFen, "depth 2");
            ASSERT_FALSE(lines.empty());
            ASSERT_NE(LegalMoveIn(kStartFen, FirstWord(lines.back().text)), kNoMove);
        }
    }
}

TEST_F(FuzzBook, LearnedRecordsPlantOnlySoundMoves) {
    FuzzRun run("learning-reader", 1000);
    QuellarSetParam("Position Learning", "true");
    // Taken after the parameter is set, so that it describes the settings the lookup will run
    // with.
    const uint32_t signature = LearningSettingsSignature();
    SetPosition("startpos");
    const PlyRecord* root = BoardRoot();
    while (run.Next()) {
        std::vector<unsigned char> bytes(kLearnRecordBytes * (1 + run.Below(80)));
        for (auto& b : bytes) b = static_cast<unsigned char>(run.Random()());
        // Most records pass the signature and piece filters, and some are
        // of the root itself, so validation and planting see them.
        for (std::size_t i = 0; i + kLearnRecordBytes <= bytes.size(); i += kLearnRecordBytes) {
            LearnRecord r = DecodeLearnRecord(bytes.data() + i);
            // Three records in four get the matching signature and the 32 pieces of the start
            // position; one in three, drawn separately, gets the root's keys. About a quarter of
            // the records therefore have both before the bytes are mutated.
            if (run.Below(4)) {
                r.settingsSignature = signature;
                r.pieceCount = 32;
            }
            if (run.Below(3) == 0) {
                r.key = root->key;
                r.lock = root->lock;
                r.side = kWhite;
            }
            EncodeLearnRecord(r, bytes.data() + i);
        }
        WriteBytes(LearnPath(), MutateBytes(bytes, run));
        // Without this, entries left by an earlier input or search could answer the probe below
        // and be taken for records planted now.
        ClearMainTable();
        SetPosition("startpos");
        LookUpLearnedRecords(searchContext, BoardRoot());
        const std::vector<unsigned char> now = ReadBytes(LearnPath());
        for (std::size_t i = 0; i + kLearnRecordBytes <= now.size(); i += kLearnRecordBytes) {
            const LearnRecord r = DecodeLearnRecord(now.data() + i);
            TTEntry e;
            // The side is a raw byte from the file, so it is checked before it reaches the probe.
            if (!LearnRecordIsSound(r) && r.side <= 1 && ProbeMain(r.side, r.key, r.lock, e)) {
                // A hit alone proves nothing, since a sound record with the same keys may have
                // been planted; only the unsound record's own move counts as a failure.
                ASSERT_NE(e.move, r.move) << "an unsound record was planted";
            }
        }
        if (run.Inputs() % 20 == 0) {
            const std::vector<SeenLine> lines = Analyse(kStartFen, "depth 2");
            ASSERT_FALSE(lines.empty());
            ASSERT_NE(LegalMoveIn(kStartFen, FirstWord(lines.back().text)), kNoMove);
        }
    }
}

}  // namespace
