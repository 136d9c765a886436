#include "eval/knowledge_hooks.h"

namespace eval {

// The engine knowledge (pawn structure, king safety, material table and
// endgame knowledge, piece and pattern terms) fills these in; until then the
// evaluation is material, piece-square values and mobility.
RecognizerResult RunEndgameRecognizers(const NodeInfo&, EvalTerms&) {
    return {};
}
void AddPieceTerms(const NodeInfo&, int, EvalTerms&) {}
void AddPostLoopTerms(const NodeInfo&, EvalTerms&) {}
void AddMaterialTable(const NodeInfo&, EvalTerms&) {}
void AddBishopColourAndPatternTerms(const NodeInfo&, EvalTerms&) {}
int32_t KingSafety(const NodeInfo&, int) {
    return 0;
}
void AddKingTerms(const NodeInfo&, EvalTerms&) {}

}  // namespace eval
