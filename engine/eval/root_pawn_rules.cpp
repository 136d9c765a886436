#include "eval/root_pawn_rules.h"

namespace eval {

// These rules are filled in together with the rest of the engine knowledge;
// until then the tables keep what the base build wrote and the correction is 0.
void ApplyRootPawnRules(const uint8_t[kBoardBytes], const RootCensus&, uint32_t) {
    gEval.pawnTableCorrection = 0;
}

void DetectOpeningPatterns(const uint8_t[kBoardBytes], const RootCensus&, uint32_t, int) {}

void ApplyOpeningPatterns(const uint8_t[kBoardBytes], int) {}

}  // namespace eval
