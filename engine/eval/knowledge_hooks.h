// The evaluation terms that the main evaluation calls at fixed points:
// endgame recognizers and the material table, piece and pattern terms, king
// safety. Each adds to the accumulators (White's view); terms not yet written
// add nothing.
#pragma once

#include <cstdint>

#include "board/context.h"
#include "eval/pawn_structure.h"

namespace eval {

struct EvalTerms {
    int32_t pawns = 0;
    int32_t knights = 0;
    int32_t bishops = 0;
    int32_t rooks = 0;
    int32_t queens = 0;
    int32_t king = 0;
    int32_t misc = 0;
    int32_t scale = 0;  // percent, 0 = none
};

// What an endgame recognizer decided.
struct RecognizerResult {
    bool final = false;  // score below is the whole positional part
    bool draw = false;
    int32_t score = 0;  // White's view
};

// Node-local facts the terms share.
struct NodeInfo {
    SearchContext* ctx;
    PlyRecord* ply;
    const PawnHashEntry* pawns;
    uint32_t phaseFlags;  // root phase flags with this node's PawnsOnly bit
    bool endgame;         // the root is an endgame phase or captures made it one
    bool endgameLike;     // the root phase is Endgame or captures made it one
};

RecognizerResult RunEndgameRecognizers(const NodeInfo& node, EvalTerms& terms);
void AddPieceTerms(const NodeInfo& node, int side, EvalTerms& terms);
void AddPostLoopTerms(const NodeInfo& node, EvalTerms& terms);
void AddMaterialTable(const NodeInfo& node, EvalTerms& terms);
void AddBishopColourAndPatternTerms(const NodeInfo& node, EvalTerms& terms);
int32_t KingSafety(const NodeInfo& node, int side);
void AddKingTerms(const NodeInfo& node, EvalTerms& terms);

}  // namespace eval
