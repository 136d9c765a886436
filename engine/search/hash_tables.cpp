/*
 * Keeps the engine's lookup tables: the main transposition table and the evaluation hash, each
 * split by side to move, plus a pawn table and two evaluation caches. All of them live in
 * file-level state, so an allocation call must succeed before the slot accessors may be used,
 * while the bucket probes and stores accept a missing main table. A node turns its key into a
 * bucket, probes it with the lock, and later stores through the same bucket. Replacement depends
 * on depth and on a shared table age, which also selects the settings key that entries are checked
 * against.
 */
#include "search/hash_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "search/scores.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

// A position's two slots share one cache line: a full-width node reads the
// always-replace slot whenever the depth-preferred one misses and a store
// writes both, so one memory access (and one prefetch) serves the node.
struct alignas(32) TTBucket {
    TTEntry depthPreferred;
    TTEntry alwaysReplace;
};
// Rules out padding from the 32-byte alignment. MainEntriesForKB relies on this size: two sides of
// 32 bytes make the 64 bytes it divides by.
static_assert(sizeof(TTBucket) == 2 * sizeof(TTEntry));

namespace {

// Tables of several megabytes are probed at random at every node, and with
// the usual 4 KB pages nearly every probe also misses the address cache.
// On Linux they are mapped on 2 MB boundaries and the kernel is asked for
// huge pages; mapped pages arrive zeroed like calloc's. Everything else
// comes from calloc (or aligned_alloc for types that need more alignment).
constexpr uint64_t kHugePage = uint64_t{2} << 20;

// The size travels with the pointer when a table is moved, so each array is released the way it
// was obtained. The default of 0 also fits aligned_alloc, whose memory goes back through free.
struct TableDeleter {
    uint64_t mappedBytes = 0;  // 0: calloc
    void operator()(void* p) const {
#if defined(__linux__)
        if (mappedBytes != 0) {
            munmap(p, mappedBytes);
            return;
        }
#endif
        std::free(p);
    }
};
template <typename T>
using TableArray = std::unique_ptr<T[], TableDeleter>;

// Per-array cap checked by AllocateZeroed; the maximum value means no cap, and a lower one lets
// tests provoke allocation failures.
uint64_t allocationLimitBytes = std::numeric_limits<uint64_t>::max();

#if defined(__linux__)
// Maps bytes (a multiple of kHugePage) at a kHugePage boundary, or null.
void* MapAligned(uint64_t bytes) {
    // One extra huge page guarantees that an aligned range of the wanted size lies inside the
    // mapping. For 4 MB mapped at address 3 MB, the span is 6 MB, the aligned start is 4 MB, and 1
    // MB is unmapped at each end. What remains is exactly the range that TableDeleter later
    // unmaps.
    const uint64_t span = bytes + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + span, used = aligned + bytes;
    if (end > used) munmap(reinterpret_cast<void*>(used), end - used);
    void* p = reinterpret_cast<void*>(aligned);
    // Only a hint, so its result is ignored: the mapping works with ordinary pages too.
    madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}
#endif

// A fresh table is already cleared (calloc and mapped pages are zero).
// slotKinds: how many slot arrays the array interleaves; the testing limit
// applies to each of them.
template <typename T>
TableArray<T> AllocateZeroed(uint64_t count, uint64_t slotKinds = 1) {
    if (count == 0) return nullptr;
    // Keeps the multiplication below from wrapping around and yielding a block that is too small.
    if (count > std::numeric_limits<size_t>::max() / sizeof(T)) return nullptr;
    const uint64_t bytes = count * sizeof(T);
    if (bytes / slotKinds > allocationLimitBytes) return nullptr;
#if defined(__linux__)
    // The upper bound keeps the rounding to whole huge pages from overflowing.
    if (bytes >= kHugePage && bytes <= UINT64_MAX / 2) {
        const uint64_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = MapAligned(rounded);
        if (p == nullptr) return nullptr;
        return TableArray<T>(static_cast<T*>(p), TableDeleter{rounded});
    }
#endif
    if constexpr (alignof(T) > alignof(std::max_align_t)) {
        // calloc does not promise the alignment that keeps a bucket in one line.
        const uint64_t rounded = (bytes + alignof(T) - 1) / alignof(T) * alignof(T);
        void* p = std::aligned_alloc(alignof(T), rounded);
        if (p == nullptr) return nullptr;
        // aligned_alloc leaves its memory uninitialised, unlike the other two sources, and callers
        // count on zeroes.
        std::memset(p, 0, rounded);
        return TableArray<T>(static_cast<T*>(p));
    }
    return TableArray<T>(static_cast<T*>(std::calloc(count, sizeof(T))));
}

// key % entries without a division: the tables are indexed at every node,
// and their sizes are rarely powers of two. Exact for every 32-bit key and
// every divisor up to 2^32 (Lemire's method; at 2^32 it gives the key back).
// A table of more entries is indexed by the key as it is, which is the
// remainder by 2^32, so the divisor stops there and the index needs no branch.
struct KeyModulo {
    uint64_t divisor = 0;
    uint64_t magic = 0;

    explicit KeyModulo(uint64_t n = 0) : divisor(std::min<uint64_t>(n, uint64_t{1} << 32)) {
        // This is 2^64 / divisor rounded up. For a divisor of 1 the addition wraps to 0, and Of
        // then returns 0, which is the right remainder.
        if (divisor != 0) magic = UINT64_MAX / divisor + 1;
    }
    uint64_t Of(uint32_t key) const {
        // The wrapped product holds the fractional part of key / divisor, scaled by 2^64;
        // multiplying by the divisor turns it back into the remainder. With divisor 10 and key 23
        // the fraction is about 0.3, and the high half of the second product is 3.
        const uint64_t low = magic * key;
        return static_cast<uint64_t>((static_cast<unsigned __int128>(low) * divisor) >> 64);
    }
};

struct MainTable {
    TableArray<TTBucket> buckets[2];  // by side to move
    uint64_t entries = 0;
    KeyModulo index;
    // The size that was asked for, which ResizeHashTables compares to decide whether to rebuild.
    int64_t kb = 0;
};

struct EvalTable {
    TableArray<EvalHashEntry> perSide[2];
    uint64_t entries = 0;
    KeyModulo index;
    int64_t kb = 0;
};

MainTable mainTable;
EvalTable evalTable;
// Raw storage that PawnTable hands out as PawnHashEntry, so size and alignment must suit that
// type.
struct alignas(8) PawnTableSlot {
    unsigned char bytes[kPawnTableEntryBytes];
};

TableArray<PawnTableSlot> pawnTable;
TableArray<uint64_t> firstEvalCache;
TableArray<uint64_t> secondEvalCache;

// Runs from 1 to 15 and never takes 0, so a zeroed slot never counts as written in the current
// age.
uint8_t tableAge = 1;
// The settings key recorded for each table age, indexed by the age bits of an entry.
uint32_t settingsKeys[16];

constexpr int64_t kMainFallbackKB = 3072;
constexpr int64_t kEvalFallbackKB = 1024;

// Builds into a local and moves it to out only when both sides are allocated. On failure out stays
// as it was and a half-built table frees itself, so a nonzero entry count means both arrays exist.
bool BuildMainTable(int64_t kb, MainTable& out) {
    MainTable built;
    built.entries = MainEntriesForKB(kb);
    built.index = KeyModulo(built.entries);
    built.kb = kb;
    for (int side = 0; side < 2; ++side) {
        built.buckets[side] = AllocateZeroed<TTBucket>(built.entries, 2);
        if (!built.buckets[side]) return false;
    }
    out = std::move(built);
    return true;
}

bool BuildEvalTable(int64_t kb, EvalTable& out) {
    EvalTable built;
    built.entries = EvalEntriesForKB(kb);
    built.index = KeyModulo(built.entries);
    built.kb = kb;
    for (int side = 0; side < 2; ++side) {
        built.perSide[side] = AllocateZeroed<EvalHashEntry>(built.entries);
        if (!built.perSide[side]) return false;
    }
    out = std::move(built);
    return true;
}

uint32_t Word(const TTEntry& e, int i) {
    uint32_t words[4];
    std::memcpy(words, &e, sizeof words);
    return words[i];
}

// Undoes the XOR applied by WriteEntry. If the words of a slot stem from different writes, the
// result will almost surely differ from the wanted lock and the probe misses.
uint32_t DecodedLock(const TTEntry& e) {
    return e.lock ^ Word(e, 1) ^ Word(e, 2) ^ Word(e, 3);
}

// Does not check that the table exists; callers must do so first, as MainBucket does.
TTBucket& BucketOf(int side, uint32_t key) {
    return mainTable.buckets[side & 1][mainTable.index.Of(key)];
}
TTEntry& SlotA(int side, uint32_t key) {
    return BucketOf(side, key).depthPreferred;
}
TTEntry& SlotB(int side, uint32_t key) {
    return BucketOf(side, key).alwaysReplace;
}

void WriteEntry(TTEntry& slot, uint32_t lock, uint32_t move, uint32_t secondMove, int score,
                int depth, uint8_t flags) {
    TTEntry e;
    e.lock = 0;
    e.move = move;
    e.secondMove = secondMove;
    // Clamping keeps an out-of-range value from wrapping when narrowed: a depth of 130 is stored
    // as 127 rather than as a negative depth.
    e.score = static_cast<int16_t>(std::clamp(score, -32767, 32767));
    e.depth = static_cast<int8_t>(std::clamp(depth, -128, 127));
    e.flags = flags;
    // Must come after all other fields are set, because the lock is mixed with the words that hold
    // them.
    e.lock = lock ^ Word(e, 1) ^ Word(e, 2) ^ Word(e, 3);
    slot = e;
}

bool CurrentAge(const TTEntry& e) {
    return (e.flags & kTTAgeMask) == tableAge;
}

}  // namespace

// Gives the main table four fifths, rounded up, and the evaluation table the rest. For 1024 KB,
// 4096 / 5 is 819 with remainder 1, so the split is 820 and 204. The minimums of 4 and 1 KB keep
// both tables non-empty even for a zero or negative total.
HashSplit SplitHashKB(int64_t totalKB) {
    // Ceiling of 4K/5 for any sign: floor division corrected upwards.
    int64_t fourK = 4 * totalKB;
    int64_t mainKB = fourK / 5 + ((fourK % 5 > 0) ? 1 : 0);
    mainKB = std::max<int64_t>(mainKB, 4);
    int64_t evalKB = std::max<int64_t>(totalKB - mainKB, 1);
    return {mainKB, evalKB};
}

uint64_t MainEntriesForKB(int64_t mainKB) {
    return mainKB <= 0 ? 0 : static_cast<uint64_t>(mainKB) * 1024 / 64;
}
uint64_t EvalEntriesForKB(int64_t evalKB) {
    return evalKB <= 0 ? 0 : static_cast<uint64_t>(evalKB) * 1024 / 16;
}

bool AllocateHashTables(int64_t totalKB) {
    // The old tables are released first, so old and new never occupy memory together; after a
    // failure neither table exists.
    mainTable = MainTable();
    evalTable = EvalTable();
    HashSplit split = SplitHashKB(totalKB);
    if (!BuildMainTable(split.mainKB, mainTable) || !BuildEvalTable(split.evalKB, evalTable)) {
        mainTable = MainTable();
        evalTable = EvalTable();
        return false;
    }
    return true;
}

void ResizeHashTables(int64_t totalKB) {
    HashSplit split = SplitHashKB(totalKB);
    // A table whose size is unchanged keeps its contents. Otherwise the old one stays alive until
    // its replacement is ready, and it survives if the fallback size fails as well.
    if (split.mainKB != mainTable.kb) {
        if (!BuildMainTable(split.mainKB, mainTable)) BuildMainTable(kMainFallbackKB, mainTable);
    }
    if (split.evalKB != evalTable.kb) {
        if (!BuildEvalTable(split.evalKB, evalTable)) BuildEvalTable(kEvalFallbackKB, evalTable);
    }
}

bool AllocateContextTables() {
    auto pawn = AllocateZeroed<PawnTableSlot>(kPawnTableEntries);
    auto first = AllocateZeroed<uint64_t>(kEvalCacheEntries);
    auto second = AllocateZeroed<uint64_t>(kEvalCacheEntries);
    // Nothing is replaced until all three allocations have succeeded, so a failure leaves the
    // previous tables in use.
    if (!pawn || !first || !second) return false;
    pawnTable = std::move(pawn);
    firstEvalCache = std::move(first);
    secondEvalCache = std::move(second);
    return true;
}

void FreeAllTables() {
    mainTable = MainTable();
    evalTable = EvalTable();
    pawnTable.reset();
    firstEvalCache.reset();
    secondEvalCache.reset();
}

int64_t MainTableKB() {
    return mainTable.kb;
}
int64_t EvalTableKB() {
    return evalTable.kb;
}
uint64_t MainTableEntries() {
    return mainTable.entries;
}
uint64_t EvalTableEntries() {
    return evalTable.entries;
}
bool MainTableExists() {
    return mainTable.entries != 0;
}

void ClearMainTable() {
    for (int side = 0; side < 2; ++side) {
        if (!mainTable.buckets[side]) continue;
        std::memset(mainTable.buckets[side].get(), 0, mainTable.entries * sizeof(TTBucket));
    }
}

void ClearEvalTable() {
    for (int side = 0; side < 2; ++side) {
        if (!evalTable.perSide[side]) continue;
        std::memset(evalTable.perSide[side].get(), 0, evalTable.entries * sizeof(EvalHashEntry));
    }
}

void ClearPawnTable() {
    if (pawnTable) std::memset(pawnTable.get(), 0, kPawnTableEntries * sizeof(PawnTableSlot));
}
void ClearFirstEvalCache() {
    if (firstEvalCache) std::memset(firstEvalCache.get(), 0, kEvalCacheEntries * sizeof(uint64_t));
}
void ClearSecondEvalCache() {
    if (secondEvalCache)
        std::memset(secondEvalCache.get(), 0, kEvalCacheEntries * sizeof(uint64_t));
}

void ClearAllHashTables() {
    ClearHashTablesKeepSecondCache();
    ClearSecondEvalCache();
}

void ClearHashTablesKeepSecondCache() {
    ClearMainTable();
    ClearEvalTable();
    ClearPawnTable();
    ClearFirstEvalCache();
}

PawnHashEntry* PawnTable() {
    return reinterpret_cast<PawnHashEntry*>(pawnTable.get());
}
uint64_t* FirstEvalCache() {
    return firstEvalCache.get();
}
uint64_t* SecondEvalCache() {
    return secondEvalCache.get();
}

// Needs an allocated evaluation table, since a reference is formed without a test.
EvalHashEntry& EvalHashSlot(int side, uint32_t key) {
    return evalTable.perSide[side & 1][evalTable.index.Of(key)];
}

void PrefetchEntries(int side, uint32_t key) {
    // Without a table the index is 0 and the address null; a prefetch never
    // faults, so neither needs a test.
    __builtin_prefetch(mainTable.buckets[side & 1].get() + mainTable.index.Of(key));
    __builtin_prefetch(evalTable.perSide[side & 1].get() + evalTable.index.Of(key));
}

uint8_t TableAge() {
    return tableAge;
}
// Wraps from 15 to 1. RecordSearchSettingsKey should follow each advance, or the new age keeps the
// key from its previous use.
void AdvanceTableAge() {
    tableAge = tableAge >= 15 ? 1 : tableAge + 1;
}

void RecordSearchSettingsKey(uint32_t key) {
    // Slot 0 follows the latest key, so an entry with age bits 0 matches the current settings once
    // a key is recorded for this age.
    settingsKeys[0] = key;
    settingsKeys[tableAge] = key;
}

// Entries from older ages stay valid as long as their age was recorded with the same key as the
// present one.
bool EntrySettingsCurrent(const TTEntry& entry) {
    return settingsKeys[entry.flags & kTTAgeMask] == settingsKeys[tableAge];
}

// Makes a mate score relative to the node instead of the root, so it can be reused at another ply.
// A positive mate score s stored at ply 5 becomes s + 4, and reading it at ply 3 gives s + 2, a
// mate two plies nearer. IsMateScore must also recognise the shifted value, because ScoreFromTable
// tests that one.
int ScoreToTable(int score, int ply) {
    if (!IsMateScore(score)) return score;
    return score > 0 ? score + ply - 1 : score - ply + 1;
}

int ScoreFromTable(int storedScore, int ply) {
    if (!IsMateScore(storedScore)) return storedScore;
    return storedScore > 0 ? storedScore - ply + 1 : storedScore + ply - 1;
}

TTBucket* MainBucket(int side, uint32_t key) {
    return MainTableExists() ? &BucketOf(side, key) : nullptr;
}

bool ProbeDepthPreferred(const TTBucket* bucket, uint32_t lock, TTEntry& out) {
    if (bucket == nullptr) return false;
    // Decoding works on a copy, so the lock that is checked belongs to the same data that is
    // returned. On a miss out is left untouched.
    TTEntry copy = bucket->depthPreferred;
    copy.lock = DecodedLock(copy);
    if (copy.lock != lock) return false;
    out = copy;
    return true;
}

bool ProbeMain(const TTBucket* bucket, uint32_t lock, TTEntry& out) {
    // The depth-preferred slot wins when both hold the position, as StoreMain can leave an older
    // or shallower result in the other one.
    if (ProbeDepthPreferred(bucket, lock, out)) return true;
    if (bucket == nullptr) return false;
    TTEntry copy = bucket->alwaysReplace;
    copy.lock = DecodedLock(copy);
    if (copy.lock != lock) return false;
    out = copy;
    return true;
}

bool ProbeDepthPreferred(int side, uint32_t key, uint32_t lock, TTEntry& out) {
    return ProbeDepthPreferred(MainBucket(side, key), lock, out);
}

bool ProbeMain(int side, uint32_t key, uint32_t lock, TTEntry& out) {
    return ProbeMain(MainBucket(side, key), lock, out);
}

void StoreMain(TTBucket* bucket, uint32_t lock, uint32_t move, uint32_t secondMove, int score,
               int depth, uint8_t flags, int ply) {
    if (bucket == nullptr) return;
    TTEntry& a = bucket->depthPreferred;
    uint8_t stored = static_cast<uint8_t>((flags & ~kTTAgeMask) | tableAge);
    int tableScore = ScoreToTable(score, ply);
    // Only a strictly deeper entry of the current age keeps its place. Against a current depth 8,
    // a store of depth 6 goes to the other slot, while one of depth 8 takes this slot and pushes
    // the old entry down.
    if (a.depth > depth && CurrentAge(a)) {
        WriteEntry(bucket->alwaysReplace, lock, move, secondMove, tableScore, depth, stored);
        return;
    }
    // Must precede the write below, which overwrites a. The raw copy stays decodable because the
    // lock is mixed only with the entry's own words.
    bucket->alwaysReplace = a;
    WriteEntry(a, lock, move, secondMove, tableScore, depth, stored);
}

void StoreQuiescence(TTBucket* bucket, uint32_t lock, uint32_t move, int score, int depth,
                     uint8_t flags, int ply) {
    if (bucket == nullptr) return;
    TTEntry& a = bucket->depthPreferred;
    // Quiescence results never displace a current entry of depth 1 or more, and they leave the
    // always-replace slot alone.
    if (CurrentAge(a) && a.depth >= 1) return;
    uint8_t stored = static_cast<uint8_t>((flags & ~kTTAgeMask) | tableAge);
    WriteEntry(a, lock, move, 0, ScoreToTable(score, ply), depth, stored);
}

void StoreMain(int side, uint32_t key, uint32_t lock, uint32_t move, uint32_t secondMove, int score,
               int depth, uint8_t flags, int ply) {
    StoreMain(MainBucket(side, key), lock, move, secondMove, score, depth, flags, ply);
}

void StoreQuiescence(int side, uint32_t key, uint32_t lock, uint32_t move, int score, int depth,
                     uint8_t flags, int ply) {
    StoreQuiescence(MainBucket(side, key), lock, move, score, depth, flags, ply);
}

void StoreRoot(int side, uint32_t key, uint32_t lock, uint32_t move, int score, int depth) {
    if (!MainTableExists()) return;
    TTEntry& a = SlotA(side, key);
    // Depth alone decides here, whatever the age, and an equal depth is overwritten. The entry's
    // flags then hold nothing but the age.
    if (a.depth > depth) return;
    WriteEntry(a, lock, move, 0, ScoreToTable(score, 0), depth, tableAge);
}

// Like SlotA, this requires an existing main table, and the lock in the returned slot is still in
// its mixed form.
TTEntry& DepthPreferredSlot(int side, uint32_t key) {
    return SlotA(side, key);
}
TTEntry& AlwaysReplaceSlot(int side, uint32_t key) {
    return SlotB(side, key);
}

void SetTableAllocationLimitForTesting(uint64_t bytes) {
    allocationLimitBytes = bytes;
}
