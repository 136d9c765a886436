/*
 * Checks the main, evaluation, pawn and cache tables directly, without starting an engine. A key
 * selects a depth-preferred and an always-replace slot for each side; StoreMain places entries by
 * depth and age, and the probes match on the lock word. The fixture allocates 512 KB before each
 * of its tests and frees all tables afterwards. The allocation limit is global and some tests
 * leave it small, so both SetUp and TearDown lift it.
 */
#include "search/hash_tables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class HashTablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetTableAllocationLimitForTesting(UINT64_MAX);
        ASSERT_TRUE(AllocateHashTables(512));
        ASSERT_TRUE(AllocateContextTables());
    }
    void TearDown() override {
        SetTableAllocationLimitForTesting(UINT64_MAX);
        FreeAllTables();
    }
};

TEST(HashSplit, DividesFourFifthsRoundedUpWithMinima) {
    struct Case {
        int64_t total, mainKB, evalKB;
    } cases[] = {
        {512, 410, 102},
        {4, 4, 1},  // 4 and 0, raised to the minimum of 1
        {1, 4, 1},
        {-100, 4, 1},
        {4096, 3277, 819},
        {16384, 13108, 3276},
        // 4194304 KB would overflow 32-bit arithmetic at 4 * K.
        {4194304, 3355444, 838860},
    };
    for (const Case& c : cases) {
        // The main table gets 4/5 of the total, rounded up and at least 4 KB; evaluation gets the
        // rest, at least 1 KB. 512 gives 409.6, hence 410 and 102, while a total of 1 still gives
        // 4 and 1.
        HashSplit split = SplitHashKB(c.total);
        EXPECT_EQ(split.mainKB, c.mainKB) << c.total;
        EXPECT_EQ(split.evalKB, c.evalKB) << c.total;
    }
}

TEST_F(HashTablesTest, EntryCountsFollowTheSplit) {
    EXPECT_EQ(MainTableKB(), 410);
    EXPECT_EQ(EvalTableKB(), 102);
    // One KB holds 16 main or 64 evaluation entries: 410 * 16 = 6560 and 102 * 64 = 6528.
    EXPECT_EQ(MainTableEntries(), 6560u);
    EXPECT_EQ(EvalTableEntries(), 6528u);
    EXPECT_EQ(MainEntriesForKB(3355444), 53687104u);  // beyond 32-bit byte counts
}

TEST_F(HashTablesTest, MateScoresAreStoredRelativeToTheNode) {
    const uint32_t key = 12345, lock = 0xABCDEF01;
    // The arguments are side, key, lock, move, second move, score, depth, flags and ply. Storing
    // moves a mate score away from zero by ply - 1, so 29995 at ply 3 becomes 29997; reading it at
    // ply 5 takes off 4.
    StoreMain(0, key, lock, 77, 0, 29995, 5, 0, 3);
    EXPECT_EQ(DepthPreferredSlot(0, key).score, 29997);
    TTEntry e;
    ASSERT_TRUE(ProbeMain(0, key, lock, e));
    EXPECT_EQ(ScoreFromTable(e.score, 3), 29995);
    // The same mate seen from a node two plies deeper is two plies shorter.
    EXPECT_EQ(ScoreFromTable(e.score, 5), 29993);

    StoreMain(1, key, lock, 77, 0, -29995, 5, 0, 3);
    // The depth-preferred slot was empty and took the entry, so the other one is still zero.
    EXPECT_EQ(AlwaysReplaceSlot(1, key).score, 0);
    EXPECT_EQ(DepthPreferredSlot(1, key).score, -29997);
    // Ordinary scores are stored as they are.
    EXPECT_EQ(ScoreToTable(29000, 7), 29000);
    EXPECT_EQ(ScoreToTable(-29000, 7), -29000);
}

TEST_F(HashTablesTest, ProbeRejectsWrongLockWrongSideAndTornEntries) {
    const uint32_t key = 999, lock = 0x1234;
    StoreMain(0, key, lock, 0x4321, 0x55, 10, 4, kTTLowerBound, 1);
    TTEntry e;
    ASSERT_TRUE(ProbeMain(0, key, lock, e));
    EXPECT_EQ(e.move, 0x4321u);
    EXPECT_EQ(e.secondMove, 0x55u);
    EXPECT_EQ(e.depth, 4);
    EXPECT_EQ(e.flags & kTTLowerBound, kTTLowerBound);
    EXPECT_EQ(e.flags & kTTAgeMask, TableAge());
    EXPECT_FALSE(ProbeMain(0, key, lock + 1, e));
    EXPECT_FALSE(ProbeMain(1, key, lock, e));
    // The stored lock word is folded, so a changed move word breaks the match.
    EXPECT_NE(DepthPreferredSlot(0, key).lock, lock);
    // One flipped bit stands for an entry whose words come from two different writers.
    DepthPreferredSlot(0, key).move ^= 1;
    EXPECT_FALSE(ProbeMain(0, key, lock, e));
}

TEST_F(HashTablesTest, IndexIsTheUnsignedKeyModuloTheEntries) {
    const uint32_t key = 0xFFFFFFFFu;  // negative if it were read as signed
    StoreMain(0, key, 7, 1, 0, 0, 1, 0, 0);
    // With 6560 entries the key 0xFFFFFFFF lands on 4095. Probing with key 4095 then finds the
    // entry, because slot and lock decide the match and not the full key.
    const uint64_t index = key % MainTableEntries();
    const uint32_t sameSlotKey = static_cast<uint32_t>(index);
    EXPECT_EQ(&DepthPreferredSlot(0, key), &DepthPreferredSlot(0, sameSlotKey));
    TTEntry e;
    EXPECT_TRUE(ProbeMain(0, sameSlotKey, 7, e));
}

TEST_F(HashTablesTest, ReplacementPrefersDepthWithinAnAge) {
    const uint32_t key = 42;
    StoreMain(0, key, 100, 1, 0, 0, 8, 0, 0);
    // Shallower entry of the same age goes to the always-replace slot.
    StoreMain(0, key, 200, 2, 0, 0, 3, 0, 0);
    TTEntry e;
    ASSERT_TRUE(ProbeMain(0, key, 100, e));
    EXPECT_EQ(e.move, 1u);
    ASSERT_TRUE(ProbeMain(0, key, 200, e));
    EXPECT_EQ(e.move, 2u);
    // In a later search the deep entry no longer protects its slot; it moves on.
    AdvanceTableAge();
    // Lock 300 takes the depth-preferred slot despite its depth of 2. Lock 100 is pushed into the
    // always-replace slot and overwrites lock 200 there.
    StoreMain(0, key, 300, 3, 0, 0, 2, 0, 0);
    ASSERT_TRUE(ProbeDepthPreferred(0, key, 300, e));
    EXPECT_TRUE(ProbeMain(0, key, 100, e));
    EXPECT_FALSE(ProbeMain(0, key, 200, e));
}

TEST_F(HashTablesTest, QuiescenceAndRootStoresRespectDeeperEntries) {
    const uint32_t key = 77;
    TTEntry e;
    StoreMain(0, key, 1, 11, 0, 0, 2, 0, 0);
    StoreQuiescence(0, key, 2, 22, 0, 0, 0, 0);
    EXPECT_TRUE(ProbeDepthPreferred(0, key, 1, e)) << "a current search result of depth >= 1 stays";
    AdvanceTableAge();
    // The age has moved on, so the depth 2 entry is no longer protected and the quiescence result
    // replaces it.
    StoreQuiescence(0, key, 2, 22, 0, 0, 0, 0);
    EXPECT_TRUE(ProbeDepthPreferred(0, key, 2, e));

    StoreMain(0, key, 3, 33, 0, 0, 9, 0, 0);
    StoreRoot(0, key, 4, 44, 0, 8);
    EXPECT_TRUE(ProbeDepthPreferred(0, key, 3, e)) << "root store needs depth >= the entry's";
    // Equal depth is enough: 9 replaces 9, where 8 was refused.
    StoreRoot(0, key, 4, 44, 15, 9);
    ASSERT_TRUE(ProbeDepthPreferred(0, key, 4, e));
    EXPECT_EQ(e.move, 44u);
    EXPECT_EQ(e.score, 15);
    EXPECT_EQ(e.flags & (kTTLowerBound | kTTUpperBound), 0);
}

TEST_F(HashTablesTest, AnEntryFromOtherSettingsKeepsItsMoveButNotItsScore) {
    // Ages wrap from 15 back to 1.
    for (int i = 0; i < 15; ++i) AdvanceTableAge();
    uint8_t age = TableAge();
    EXPECT_GE(age, 1);
    EXPECT_LE(age, 15);
    RecordSearchSettingsKey(0x1111);
    StoreMain(0, 5, 5, 123, 0, 40, 6, 0, 0);
    TTEntry e;
    ASSERT_TRUE(ProbeMain(0, 5, 5, e));
    EXPECT_TRUE(EntrySettingsCurrent(e));
    AdvanceTableAge();
    RecordSearchSettingsKey(0x2222);
    ASSERT_TRUE(ProbeMain(0, 5, 5, e));
    EXPECT_EQ(e.move, 123u);
    EXPECT_FALSE(EntrySettingsCurrent(e));
    // A later search under the first settings again trusts it.
    AdvanceTableAge();
    RecordSearchSettingsKey(0x1111);
    // e is the same copy as before, so the verdict depends on the recorded keys: 0x1111 against
    // 0x2222 fails, 0x1111 against 0x1111 holds.
    EXPECT_TRUE(EntrySettingsCurrent(e));
}

TEST_F(HashTablesTest, ResizeKeepsATableOfUnchangedSize) {
    StoreMain(0, 9, 9, 99, 0, 0, 3, 0, 0);
    EvalHashSlot(1, 9).lock = 0xFEED;
    // 513 KB splits into 411 and 102: only the main table changes.
    ResizeHashTables(513);
    // 4/5 of 513 is 410.4, rounded up to 411, and 513 - 411 leaves 102. The main table is rebuilt
    // empty.
    EXPECT_EQ(MainTableKB(), 411);
    TTEntry e;
    EXPECT_FALSE(ProbeMain(0, 9, 9, e));
    EXPECT_EQ(EvalHashSlot(1, 9).lock, 0xFEEDu);
}

TEST_F(HashTablesTest, FailedResizeFallsBackAndThenKeepsThePreviousTables) {
    StoreMain(0, 9, 9, 99, 0, 0, 3, 0, 0);
    // Arrays of the fall-back sizes (768 KB main, 512 KB evaluation) fit,
    // those of 8 MB (1.6 MB main, 819 KB evaluation) do not.
    SetTableAllocationLimitForTesting(800 * 1024);
    // The limit applies to each array, not to a whole table: 3072 KB of main table are four arrays
    // of 768 KB, and 1024 KB of evaluation table are two of 512 KB.
    ResizeHashTables(8192);
    EXPECT_EQ(MainTableKB(), 3072);
    EXPECT_EQ(EvalTableKB(), 1024);
    StoreMain(0, 9, 9, 99, 0, 0, 3, 0, 0);
    // Nothing fits: the tables stay as they were, contents included.
    SetTableAllocationLimitForTesting(1024);
    ResizeHashTables(16384);
    EXPECT_EQ(MainTableKB(), 3072);
    EXPECT_EQ(EvalTableKB(), 1024);
    TTEntry e;
    EXPECT_TRUE(ProbeMain(0, 9, 9, e));
}

TEST_F(HashTablesTest, ClearingTheFiveTables) {
    auto fill = [] {
        StoreMain(0, 1, 1, 1, 0, 0, 1, 0, 0);
        EvalHashSlot(0, 1).lock = 1;
        std::memset(PawnTable(), 0xAB, kPawnTableEntryBytes);
        FirstEvalCache()[3] = 1;
        SecondEvalCache()[3] = 1;
    };
    auto pawnCleared = [] {
        unsigned char zero[kPawnTableEntryBytes] = {};
        // Looks at the first entry only, the same bytes that fill marks.
        return std::memcmp(PawnTable(), zero, sizeof zero) == 0;
    };
    TTEntry e;
    fill();
    ClearHashTablesKeepSecondCache();
    EXPECT_FALSE(ProbeMain(0, 1, 1, e));
    EXPECT_EQ(EvalHashSlot(0, 1).lock, 0u);
    EXPECT_TRUE(pawnCleared());
    EXPECT_EQ(FirstEvalCache()[3], 0u);
    EXPECT_EQ(SecondEvalCache()[3], 1u);
    // Marks everything again, since the first clear left only the second cache filled.
    fill();
    ClearAllHashTables();
    EXPECT_FALSE(ProbeMain(0, 1, 1, e));
    EXPECT_TRUE(pawnCleared());
    EXPECT_EQ(SecondEvalCache()[3], 0u);
}

TEST(HashTablesMissing, ProbesAndStoresWithoutTablesDoNothing) {
    FreeAllTables();
    EXPECT_FALSE(MainTableExists());
    StoreMain(0, 1, 1, 1, 0, 0, 1, 0, 0);
    StoreRoot(0, 1, 1, 1, 0, 1);
    TTEntry e;
    EXPECT_FALSE(ProbeMain(0, 1, 1, e));
    ClearAllHashTables();
    SetTableAllocationLimitForTesting(1024);
    EXPECT_FALSE(AllocateHashTables(4096));
    EXPECT_FALSE(MainTableExists());
    // The limit is global, and this test has no fixture to restore it.
    SetTableAllocationLimitForTesting(UINT64_MAX);
}

}  // namespace
