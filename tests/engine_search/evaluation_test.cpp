// The static evaluation: fast score, lazy cuts, the cache and the options
// that scale parts of it.
#include <gtest/gtest.h>

#include "eval/breakdown.h"
#include "eval/eval_setup.h"
#include "eval/evaluate.h"
#include "search/hash_tables.h"
#include "search_fixture.h"

using namespace eval;

namespace {

class EvaluationTest : public SearchTest {};

constexpr const char* kMiddlegameFen =
    "r1b1k2r/pppq1ppp/2n2n2/8/3P4/2N2N2/PPP1BPPP/1K1RQ2R w - - 0 1";

TEST_F(EvaluationTest, FastScoreIsMaterialPieceSquaresAndDrawOffset) {
    QuellarSetParam("Draw Score", "40");
    PlyRecord* root = PrepareRootFor(kMiddlegameFen, 1);
    EXPECT_EQ(FastEvaluation(*root), 100 - 40 + root->pstScore);
    // In an endgame phase the offset is a quarter of the option, and it always
    // counts against the side of the root.
    root = PrepareRootFor("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1);
    EXPECT_EQ(FastEvaluation(*root), 541 - 10 + root->pstScore);
    root = PrepareRootFor("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 1);
    EXPECT_EQ(FastEvaluation(*root), -541 - 10 + root->pstScore);
}

TEST_F(EvaluationTest, LazyCutReturnsTheFastScoreOutsideTheMargins) {
    PlyRecord* root = PrepareRootFor(kMiddlegameFen, 1);
    const int32_t fast = FastEvaluation(*root);
    const int32_t full = Evaluate(searchContext, *root, -kFullWindow, kFullWindow, -1);
    EXPECT_NE(full, fast);  // mobility and tempo count in this position
    EXPECT_EQ(Evaluate(searchContext, *root, fast + 5000, fast + 5001, -1), fast);
    EXPECT_EQ(Evaluate(searchContext, *root, fast - 5001, fast - 5000, -1), fast);
}

TEST_F(EvaluationTest, CacheIsWrittenByTheFullWindowButNotRead) {
    PlyRecord* root = PrepareRootFor(kMiddlegameFen, 1);
    const int32_t fast = FastEvaluation(*root);
    const int32_t value = Evaluate(searchContext, *root, -kFullWindow, kFullWindow, -1);
    // A narrow window around the value finds the complete entry just written.
    EvalHashEntry& slot = EvalHashSlot(root->side, root->key);
    const int16_t stored = slot.value16;
    EXPECT_EQ(fast + stored, value);
    // Plant another value with a valid lock: a windowed call trusts it, the full
    // window recomputes.
    const uint32_t stamp = slot.lock ^ ((uint32_t{slot.key16} << 16) | uint16_t(slot.value16));
    slot.value16 = static_cast<int16_t>(stored + 77);
    slot.lock = ((uint32_t{slot.key16} << 16) | uint16_t(slot.value16)) ^ stamp;
    EXPECT_EQ(Evaluate(searchContext, *root, value - 50, value + 50, -1), value + 77);
    EXPECT_EQ(Evaluate(searchContext, *root, -kFullWindow, kFullWindow, -1), value);
}

TEST_F(EvaluationTest, KnowledgeScalesThePositionalPartOnly) {
    PlyRecord* root = PrepareRootFor(kMiddlegameFen, 1);
    const int32_t fast = FastEvaluation(*root);
    const int32_t normal = Evaluate(searchContext, *root, -kFullWindow, kFullWindow, -1) - fast;
    ASSERT_NE(normal, 0);
    QuellarSetParam("Knowledge", "200");
    root = PrepareRootFor(kMiddlegameFen, 1);
    EXPECT_EQ(FastEvaluation(*root), fast);
    EXPECT_EQ(Evaluate(searchContext, *root, -kFullWindow, kFullWindow, -1) - fast, 2 * normal);
}

TEST_F(EvaluationTest, PawnsOnOneWingScaleTheScoreToEightyPercent) {
    // Kings and two pawns on the kingside, White to move: the unscaled
    // positional part is the sum of the terms, and the whole score (fast part
    // included) is taken at 80 percent.
    PlyRecord* root = PrepareRootFor("4k3/8/8/8/8/8/6PP/4K3 w - - 0 1", 1);
    const int32_t fast = FastEvaluation(*root);
    const EvalBreakdown b = ExplainEvaluation(searchContext, *root);
    EXPECT_EQ(b.scale, 80);
    const EvalTerms& t = b.terms;
    const int32_t unscaled = t.pawns + t.knights + t.bishops + t.rooks + t.queens + t.king +
                             t.misc + b.tempo + b.mobility + b.centre;
    EXPECT_EQ(Evaluate(searchContext, *root, -kFullWindow, kFullWindow, -1),
              fast + (fast * (80 - 100) + unscaled * 80) / 100);
    // Pawns on both wings: no scale.
    root = PrepareRootFor("4k3/8/8/8/8/8/P6P/4K3 w - - 0 1", 1);
    EXPECT_EQ(ExplainEvaluation(searchContext, *root).scale, 0);
}

}  // namespace
