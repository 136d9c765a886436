// The evaluation of one position term by term, for tests and diagnosis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/context.h"
#include "eval/knowledge_hooks.h"

namespace eval {

// Everything from White's point of view unless named otherwise.
struct EvalBreakdown {
    int32_t material = 0;     // material difference
    int32_t pieceSquare = 0;  // piece-square sum with the pawn-table correction
    int32_t drawOffset = 0;   // the part of the fast score from the draw offset
    EvalTerms terms;          // accumulators after the percentages (queens without mobility)
    int32_t kingSafety = 0;   // KingSafety(White) - KingSafety(Black), before "King Safety"
    // Part of `terms.pawns`: kings towards the pawns' centre of gravity. The
    // centre square truncates its rank, so colour-mirrored twins can differ here.
    int32_t kingToCentroid = 0;
    int32_t tempo = 0;
    int32_t mobility = 0;
    int32_t centre = 0;
    int32_t scale = 0;        // percent applied to the whole score, 0 none
    bool recognized = false;  // an endgame recognizer ended the evaluation
    bool draw = false;
    int32_t positional = 0;  // what EvaluateMain returned, White's view
    int32_t total = 0;       // Evaluate, White's view
    int32_t sideToMoveTotal = 0;
};

// Evaluates the prepared ply with the full window and records each term. The
// lazy margins are left as they were.
EvalBreakdown ExplainEvaluation(SearchContext& ctx, PlyRecord& ply);

// Prepares a search root for the game position (as a search start does) and
// explains its evaluation.
EvalBreakdown ExplainGamePosition();

// One "name value" line per term, values from White's side.
std::vector<std::string> BreakdownLines(const EvalBreakdown& b);

namespace detail {
// Filled by EvaluateMain while ExplainEvaluation runs.
extern EvalBreakdown* explaining;
}  // namespace detail

}  // namespace eval
