// The engine's transposition table, evaluation hash table and the three
// fixed-size per-context tables, with their sizing, replacement and clearing.
#pragma once

#include <cstddef>
#include <cstdint>

// Main transposition table entry. Word 0 is stored XORed with the other three
// words so that an entry mixed from two writes fails the lock comparison.
struct TTEntry {
    uint32_t lock;
    uint32_t move;
    uint32_t secondMove;  // the move that completed a multi-cut
    int16_t score;        // mate scores relative to the node
    int8_t depth;         // 0 or below for quiescence results
    uint8_t flags;
};
static_assert(sizeof(TTEntry) == 16);

constexpr uint8_t kTTAgeMask = 0x0F;
constexpr uint8_t kTTCombination = 0x10;
constexpr uint8_t kTTMateThreat = 0x20;
constexpr uint8_t kTTUpperBound = 0x40;
constexpr uint8_t kTTLowerBound = 0x80;

// Evaluation hash entry; the evaluation owns the meaning of the fields.
struct EvalHashEntry {
    uint32_t lock;
    int16_t value16;
    uint16_t key16;
};
static_assert(sizeof(EvalHashEntry) == 8);

// Per-context tables: fixed sizes, formats owned by the evaluation.
constexpr size_t kPawnTableEntries = 1024;
constexpr size_t kPawnTableEntryBytes = 152;
constexpr size_t kEvalCacheEntries = 1024;

// The pawn-structure entry is declared by the evaluation; the table only
// provides its storage.
struct PawnHashEntry;

struct HashSplit {
    int64_t mainKB;
    int64_t evalKB;
};

// Main KB = ceil(4 K / 5), at least 4; evaluation KB = the rest, at least 1.
HashSplit SplitHashKB(int64_t totalKB);

// Entries per array for a table of the given size.
uint64_t MainEntriesForKB(int64_t mainKB);
uint64_t EvalEntriesForKB(int64_t evalKB);

// Allocation at initialisation: both tables at the split of totalKB, cleared.
// On failure nothing of the previous tables is kept and false is returned.
bool AllocateHashTables(int64_t totalKB);
// "Hash" and "HashKB": split, and rebuild only a table whose size changes.
// A table whose allocation fails falls back to 3072 KB (main) or 1024 KB
// (evaluation); when even that fails the previous table stays as it was.
void ResizeHashTables(int64_t totalKB);
// The three per-context tables; false when memory runs out.
bool AllocateContextTables();
void FreeAllTables();

int64_t MainTableKB();
int64_t EvalTableKB();
uint64_t MainTableEntries();  // per array
uint64_t EvalTableEntries();  // per array
bool MainTableExists();

void ClearMainTable();
void ClearEvalTable();
void ClearPawnTable();
void ClearFirstEvalCache();
void ClearSecondEvalCache();
// "Clear Hash": all five tables.
void ClearAllHashTables();
// The export's clear: everything but the second evaluation cache.
void ClearHashTablesKeepSecondCache();

PawnHashEntry* PawnTable();
uint64_t* FirstEvalCache();
uint64_t* SecondEvalCache();
EvalHashEntry& EvalHashSlot(int side, uint32_t key);

// Asks the processor to fetch the slots a position will probe: the main
// table's two slots (they share a cache line) and the evaluation table's
// slot. Changes nothing.
void PrefetchEntries(int side, uint32_t key);

// Table age 1 ... 15 and the search settings key recorded for every age.
uint8_t TableAge();
void AdvanceTableAge();
// Slot 0 and the slot of the current age get the key.
void RecordSearchSettingsKey(uint32_t key);
// Whether an entry's score and bound may be used under the current settings.
bool EntrySettingsCurrent(const TTEntry& entry);

// Mate scores are kept relative to the node that stored them.
int ScoreToTable(int score, int ply);
int ScoreFromTable(int storedScore, int ply);

// A position's two main-table slots. A node finds its bucket once and hands
// it to its probe and its stores; null when there is no main table. Valid
// until the table is rebuilt.
struct TTBucket;
TTBucket* MainBucket(int side, uint32_t key);

// Probes decode word 0; a lock mismatch (or a null bucket) returns false.
bool ProbeMain(int side, uint32_t key, uint32_t lock, TTEntry& out);
bool ProbeDepthPreferred(int side, uint32_t key, uint32_t lock, TTEntry& out);
bool ProbeMain(const TTBucket* bucket, uint32_t lock, TTEntry& out);
bool ProbeDepthPreferred(const TTBucket* bucket, uint32_t lock, TTEntry& out);

// flags: bound bits and marks; the current age is added here. The score is
// the node's score; it is converted for mates with the ply. A null bucket
// stores nothing.
void StoreMain(int side, uint32_t key, uint32_t lock, uint32_t move, uint32_t secondMove, int score,
               int depth, uint8_t flags, int ply);
void StoreQuiescence(int side, uint32_t key, uint32_t lock, uint32_t move, int score, int depth,
                     uint8_t flags, int ply);
void StoreMain(TTBucket* bucket, uint32_t lock, uint32_t move, uint32_t secondMove, int score,
               int depth, uint8_t flags, int ply);
void StoreQuiescence(TTBucket* bucket, uint32_t lock, uint32_t move, int score, int depth,
                     uint8_t flags, int ply);
void StoreRoot(int side, uint32_t key, uint32_t lock, uint32_t move, int score, int depth);

// Raw slots (depth-preferred A, always-replace B) for replacement decisions,
// for planting learned entries and for tests. Word 0 is stored folded.
TTEntry& DepthPreferredSlot(int side, uint32_t key);
TTEntry& AlwaysReplaceSlot(int side, uint32_t key);

// Test hook: table arrays larger than this many bytes fail to allocate.
void SetTableAllocationLimitForTesting(uint64_t bytes);
