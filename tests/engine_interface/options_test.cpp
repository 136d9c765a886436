/*
 * Options are set by name and text, through QuellarSetParam or a setoption line, and the tests
 * read back engineParams, the table sizes and files on disk to see what took effect. Number,
 * choice and boolean options keep their former value when the text is refused, while the two hash
 * sizes are clamped and then split between the main and the evaluation table. Rows of a case table
 * share one engine, so their order matters: a refused row is checked against what earlier rows
 * left. The last test looks at the option table alone and runs without the engine fixture.
 */
#include <fstream>

#include "engine_fixture.h"
#include "interface/engine_params.h"
#include "interface/quellar.h"
#include "search/hash_tables.h"
#include "search/search_entry.h"

namespace {

using OptionsTest = EngineTest;

// The tests below lean on these start values: a refused MultiPV of 21 is expected to leave 1, and
// a refused Queen of 24 to leave 100.
TEST_F(OptionsTest, DefaultsAfterInitialisation) {
    const EngineParams& p = engineParams;
    EXPECT_TRUE(p.ponder);
    EXPECT_EQ(p.multiPv, 1);
    EXPECT_FALSE(p.saveEnergy);
    EXPECT_EQ(p.bookMode, 0);
    EXPECT_TRUE(p.keepHashTables);
    EXPECT_TRUE(p.positionLearning);
    EXPECT_TRUE(p.preferOpenPositions);
    EXPECT_FALSE(p.test1 || p.test2 || p.test3);
    EXPECT_EQ(p.weightPawn, 100);
    EXPECT_EQ(p.weightQueenEndgame, 100);
    EXPECT_EQ(p.weightKnowledge, 100);
    EXPECT_EQ(p.drawScore, 0);
    EXPECT_EQ(p.selectivity, -1);
    EXPECT_EQ(p.forwardPruning, 2);
    EXPECT_EQ(p.style, 3);
    EXPECT_EQ(p.combinations, 3);
    EXPECT_EQ(p.mainHashKB, 820);  // QuellarInit's 1024 KB, split
    EXPECT_EQ(p.evalHashKB, 204);
}

// Numbers are read from the front of the text and the rest is dropped: "12x" is 12 and out of
// range for the book, "2x" is 2 and taken. Style takes its words with case ignored and refuses the
// number 1.
TEST_F(OptionsTest, ValuesInsideTheRangeAreTakenOthersLeaveTheOption) {
    struct Case {
        const char* name;
        const char* value;
        int32_t EngineParams::*field;
        // The value after the call, not the one sent: MultiPV 0 is refused and expects the 20 set
        // just before.
        int32_t expected;
    } cases[] = {
        {"MultiPV", "21", &EngineParams::multiPv, 1},
        {"MultiPV", "20", &EngineParams::multiPv, 20},
        {"MultiPV", "0", &EngineParams::multiPv, 20},
        {"Draw Score", "-301", &EngineParams::drawScore, 0},
        {"Draw Score", "-300", &EngineParams::drawScore, -300},
        {"Draw Score", "+300", &EngineParams::drawScore, 300},
        {"Draw Score", "abc", &EngineParams::drawScore, 0},  // no digits reads as 0
        {"Selectivity", "-3", &EngineParams::selectivity, -3},
        {"Selectivity", "-4", &EngineParams::selectivity, -3},
        {"Selectivity", "99", &EngineParams::selectivity, 99},
        {"Forward Pruning", "5", &EngineParams::forwardPruning, 5},
        {"Forward Pruning", "6", &EngineParams::forwardPruning, 5},
        {"Forward Pruning", "3 pieces", &EngineParams::forwardPruning, 3},
        {"Opening Book", "4", &EngineParams::bookMode, 4},
        {"Opening Book", "12x", &EngineParams::bookMode, 4},
        {"Opening Book", "2x", &EngineParams::bookMode, 2},
        {"Queen", "24", &EngineParams::weightQueen, 100},
        {"Queen", "400", &EngineParams::weightQueen, 400},
        {"King Safety", "25", &EngineParams::weightKingSafety, 25},
        {"Pawn (Endgame)", "401", &EngineParams::weightPawnEndgame, 100},
        {"Bishop Pair (Endgame)", "250", &EngineParams::weightBishopPairEndgame, 250},
        // 2^32 + 100 must not wrap into the range.
        {"Pawn", "4294967396", &EngineParams::weightPawn, 100},
        {"Pawn", "-4294967196", &EngineParams::weightPawn, 100},
        {"Style", "Active", &EngineParams::style, 2},
        {"Style", "active", &EngineParams::style, 2},
        {"Style", "Solid", &EngineParams::style, 0},
        {"Style", "1", &EngineParams::style, 0},
        {"Combinations", "Most", &EngineParams::combinations, 2},
        {"Combinations", "None", &EngineParams::combinations, 0},
        {"Combinations", "Everything", &EngineParams::combinations, 0},
    };
    for (const Case& c : cases) {
        QuellarSetParam(c.name, c.value);
        EXPECT_EQ(engineParams.*c.field, c.expected) << c.name << " = " << c.value;
    }
}

// Case is ignored, as "TRUE" shows, but other spellings do not count. "1" comes after "false" and
// must not switch Save Energy on; "no" meets the default true and must not switch the option off.
TEST_F(OptionsTest, BooleansTakeExactlyTrueOrFalse) {
    struct Case {
        const char* name;
        const char* value;
        bool EngineParams::*field;
        bool expected;
    } cases[] = {
        {"Save Energy", "true", &EngineParams::saveEnergy, true},
        {"Save Energy", "TRUE", &EngineParams::saveEnergy, true},
        {"Save Energy", "false", &EngineParams::saveEnergy, false},
        {"Save Energy", "1", &EngineParams::saveEnergy, false},
        {"Keep Hash Tables", "false", &EngineParams::keepHashTables, false},
        {"Position Learning", "false", &EngineParams::positionLearning, false},
        {"Prefer Open Positions", "no", &EngineParams::preferOpenPositions, true},
        {"test2", "true", &EngineParams::test2, true},
        {"Ponder", "false", &EngineParams::ponder, false},
    };
    for (const Case& c : cases) {
        QuellarSetParam(c.name, c.value);
        EXPECT_EQ(engineParams.*c.field, c.expected) << c.name << " = " << c.value;
    }
}

// The main table gets four fifths of the clamped size, rounded up, and the evaluation table the
// rest, so the two add up to the whole: four fifths of 4096 KB is 3276.8, hence 3277 and 819.
// HashKB has limits of its own: 100000 is cut to 16384 KB and 1 is raised to 1024 KB.
TEST_F(OptionsTest, HashAndHashKBClampAndSplit) {
    struct Case {
        const char* name;
        const char* value;
        int64_t mainKB, evalKB;
    } cases[] = {
        {"Hash", "1", 3277, 819},  // 1 MB is below 4096 KB
        {"Hash", "0", 3277, 819},          {"Hash", "-5", 3277, 819}, {"Hash", "8", 6554, 1638},
        {"HashKB", "100000", 13108, 3276}, {"HashKB", "1", 820, 204}, {"HashKB", "2000", 1600, 400},
    };
    for (const Case& c : cases) {
        QuellarSetParam(c.name, c.value);
        EXPECT_EQ(MainTableKB(), c.mainKB) << c.name << " = " << c.value;
        EXPECT_EQ(EvalTableKB(), c.evalKB) << c.name << " = " << c.value;
        EXPECT_EQ(engineParams.mainHashKB, c.mainKB);
        EXPECT_EQ(engineParams.evalHashKB, c.evalKB);
    }
}

TEST_F(OptionsTest, HashMegabytesAreMultipliedWithoutOverflow) {
    // 4194304 MB times 1024 is 2^32: in 32 bits it would wrap to 0 and clamp
    // to the 4 MB minimum. Done right it asks for the 4 GB maximum, which the
    // allocation limit refuses, so the tables fall back to their small sizes.
    SetTableAllocationLimitForTesting(16 * 1024 * 1024);
    QuellarSetParam("Hash", "4194304");
    SetTableAllocationLimitForTesting(UINT64_MAX);
    // The fallback is 4096 KB in all, shared three to one instead of the usual four to one.
    EXPECT_EQ(MainTableKB(), 3072);
    EXPECT_EQ(EvalTableKB(), 1024);
}

TEST_F(OptionsTest, ButtonsActOnlyWithoutAValue) {
    // One entry in the main table and one in the second evaluation cache, since the button has to
    // empty both.
    StoreMain(0, 3, 3, 33, 0, 0, 2, 0, 0);
    SecondEvalCache()[0] = 5;
    TTEntry e;
    QuellarSetParam("Clear Hash", "now");
    EXPECT_TRUE(ProbeMain(0, 3, 3, e));
    QuellarSetParam("Clear Hash", "");
    EXPECT_FALSE(ProbeMain(0, 3, 3, e));
    EXPECT_EQ(SecondEvalCache()[0], 0u);

    const auto learnFile = dir_ / "learn.plr";
    // The stream is a temporary, closed at the end of this statement, so the file is written and
    // no longer open when the engine deletes it.
    std::ofstream(learnFile) << "x";
    QuellarSetParam("Clear PosLearning", "yes");
    EXPECT_TRUE(std::filesystem::exists(learnFile));
    QuellarSetParam("Clear PosLearning", "");
    EXPECT_FALSE(std::filesystem::exists(learnFile));
}

TEST_F(OptionsTest, SetoptionWordsAndIgnoredLines) {
    // Names and values are joined with single blanks whatever the spacing.
    EXPECT_EQ(Command("setoption   name  Draw   Score   value   -25"), 1);
    EXPECT_EQ(engineParams.drawScore, -25);
    // A second "name" starts the name again.
    Command("setoption name Pawn name Knight value 150");
    // Had the first name been kept, the words would read "Pawn name Knight", which is no option,
    // and Knight would still be 100.
    EXPECT_EQ(engineParams.weightKnight, 150);
    EXPECT_EQ(engineParams.weightPawn, 100);
    // Case matters in names; unknown names and empty names do nothing.
    Command("setoption name knight value 200");
    Command("setoption name value 200");
    Command("setoption value 200");
    EXPECT_EQ(engineParams.weightKnight, 150);
    // Long names and values do not overrun anything.
    Command("setoption name " + std::string(5000, 'n') + " value " + std::string(5000, 'v'));
    QuellarSetParam(std::string(3000, 'x').c_str(), std::string(3000, 'y').c_str());
    EXPECT_EQ(engineParams.weightKnight, 150);
    // While a search runs, setoption waits for its end: running_search_test.cpp.
}

TEST(OptionTable, EveryOptionHasItsKindAndRange) {
    // The hash options clamp instead of refusing, within these kilobytes.
    const EngineOption* hash = FindEngineOption("Hash");
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->kind, OptionKind::HashMegabytes);
    // In kilobytes, although the option's text is in megabytes: 4 MB and 4 GB. A value has to be
    // multiplied by 1024 before it is compared with them.
    EXPECT_EQ(hash->minValue, 4096);
    EXPECT_EQ(hash->maxValue, 4194304);
    const EngineOption* hashKB = FindEngineOption("HashKB");
    ASSERT_NE(hashKB, nullptr);
    EXPECT_EQ(hashKB->minValue, 1024);
    EXPECT_EQ(hashKB->maxValue, 16384);
    EXPECT_EQ(FindEngineOption("Clear Hash")->kind, OptionKind::Button);
    EXPECT_EQ(FindEngineOption("Clear PosLearning")->kind, OptionKind::Button);
    EXPECT_EQ(FindEngineOption("hash"), nullptr);
    // 36 options with values, two buttons.
    EXPECT_EQ(EngineOptions().size(), 38u);
}

}  // namespace
