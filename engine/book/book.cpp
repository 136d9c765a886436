/*
 * Picks an opening move for the search root from a sorted record file. BookMoveForRoot passes the
 * root's key and move list to BookLookup, which has CollectBookCandidates find the key by binary
 * search and list each move as often as its weight counts. One random number then selects a
 * candidate, which must match a root move. A failure at any stage ends in kNoMove.
 */
#include "book/book.h"

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "interface/engine_params.h"
#include "interface/engine_state.h"

// Read computes index * kBookRecordBytes as off_t, so this width keeps offsets beyond 2 GB from
// overflowing.
static_assert(sizeof(off_t) == 8, "book offsets must be 64-bit");

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed fopen never leads to fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The book as record indexes; every positioning and read is checked, so a
// file that shrinks while it is open ends the lookup instead of yielding
// stale bytes.
class BookReader {
  public:
    bool Open(const std::string& path) {
        file_.reset(std::fopen(path.c_str(), "rb"));
        if (!file_) return false;
        ++openCount;
        if (fseeko(file_.get(), 0, SEEK_END) != 0) return false;
        const off_t size = ftello(file_.get());
        if (size < 0) return false;
        // The division drops an incomplete record at the end: 20 bytes count as 2 records.
        records_ = static_cast<int64_t>(size) / kBookRecordBytes;
        return true;
    }
    int64_t Records() const { return records_; }
    bool Read(int64_t index, BookRecord& out) {
        if (index < 0 || index >= records_) return false;
        if (fseeko(file_.get(), static_cast<off_t>(index) * kBookRecordBytes, SEEK_SET) != 0)
            return false;
        unsigned char bytes[kBookRecordBytes];
        if (std::fread(bytes, 1, sizeof bytes, file_.get()) != sizeof bytes) return false;
        out = DecodeBookRecord(bytes);
        return true;
    }

    static inline uint64_t openCount = 0;

  private:
    std::unique_ptr<std::FILE, FileCloser> file_;
    int64_t records_ = 0;
};

// The weight as it counts in the mode, before the threshold. Mode 3 squares
// in full integers: weights above 11 do not wrap, and the candidate area
// bounds what they can take.
int CountedWeight(int weight, int mode) {
    // Weights of 1 or less pass through unchanged in both modes. Without the test, squaring -3
    // would give 9 and bring in a move that must never be played.
    if (weight > 1 && mode == kBookWide) return 1;
    if (weight > 1 && mode == kBookTournament) return weight * weight;
    return weight;
}

std::function<uint32_t()>& InjectedDraw() {
    static std::function<uint32_t()> draw;
    return draw;
}

uint32_t DrawBookNumber() {
    if (InjectedDraw()) return InjectedDraw()();
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    std::mt19937 generator(static_cast<uint32_t>(ticks));
    return generator();
}

}  // namespace

bool CollectBookCandidates(const std::string& path, uint32_t key, int mode, BookCandidates& out) {
    out.count = 0;
    if (mode < kBookWide || mode > kBookBest) return false;
    BookReader book;
    if (!book.Open(path)) return false;

    // In an empty book hi starts at -1, so the loop is skipped and found stays -1. With several
    // records of the same key, the hit may be any one of them.
    int64_t lo = 0, hi = book.Records() - 1, found = -1;
    BookRecord r;
    while (lo <= hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (!book.Read(mid, r)) return false;
        if (key < r.key) {
            hi = mid - 1;
        } else if (key > r.key) {
            lo = mid + 1;
        } else {
            found = mid;
            break;
        }
    }
    if (found < 0) return false;

    // The position's records: from the hit back to its first, then onwards.
    int64_t first = found, last = found;
    while (first > 0) {
        if (!book.Read(first - 1, r)) return false;
        if (r.key != key) break;
        --first;
    }
    while (last + 1 < book.Records()) {
        if (!book.Read(last + 1, r)) return false;
        if (r.key != key) break;
        ++last;
    }

    // The threshold is the weight that earns exactly one copy. In best mode it rises to the
    // position's highest weight, so only moves of that weight get in; it never falls below 1.
    int threshold = 1;
    if (mode == kBookBest) {
        for (int64_t i = first; i <= last; ++i) {
            if (!book.Read(i, r)) return false;
            if (r.weight > threshold) threshold = r.weight;
        }
    }

    // Returns false only for a failed read; a record that earns no copies is still a success.
    // Weight 3 gives 3 copies in normal mode, 9 in tournament mode and 1 in wide mode.
    auto append = [&](int64_t index) {
        if (!book.Read(index, r)) return false;
        const int w = CountedWeight(r.weight, mode);
        for (int copies = w - threshold + 1; copies > 0 && out.count < kMaxBookCandidates;
             --copies) {
            out.entries[out.count++] = {r.from, r.to, r.promotion};
        }
        return true;
    };
    bool read = true;
    // The order decides which move a given number draws, and which ones are dropped once the area
    // is full. A hit at 5 within 4 ... 6 gives 5, 4, 6.
    for (int64_t i = found; read && i >= first; --i) read = append(i);
    for (int64_t i = found + 1; read && i <= last; ++i) read = append(i);
    if (!read) out.count = 0;
    return out.count > 0;
}

Move BookLookup(const std::string& path, uint32_t key, int mode, const MoveListEntry* rootMoves) {
    BookCandidates candidates;
    if (!CollectBookCandidates(path, key, mode, candidates)) return kNoMove;
    // A true result guarantees at least one candidate, so the modulus is never zero.
    const BookCandidate& c =
        candidates.entries[DrawBookNumber() % static_cast<uint32_t>(candidates.count)];
    // The root entry is returned because its move word also carries the moving piece, capture and
    // flags, which the record lacks. A candidate without a match is not replaced by a second draw.
    for (int i = 0; i < kRootMoveEntries && rootMoves[i].move != kNoMove; ++i) {
        const Move m = rootMoves[i].move;
        if (MoveFrom(m) == c.from && MoveTo(m) == c.to && MovePromotion(m) == c.promotion) return m;
    }
    return kNoMove;
}

Move BookMoveForRoot(const SearchContext& ctx, const PlyRecord& root) {
    if (engineParams.bookMode == kBookOff) return kNoMove;
    return BookLookup(bookPath, BookKey(root.lock, root.side), engineParams.bookMode,
                      ctx.rootMoves);
}

// The function stays in force for later lookups until another call replaces it.
void SetBookRandomForTesting(std::function<uint32_t()> draw) {
    InjectedDraw() = std::move(draw);
}

uint64_t BookFileOpenCount() {
    return BookReader::openCount;
}
