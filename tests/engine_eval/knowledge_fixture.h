// Positions set up as a search start would set them up, and the pieces of one
// evaluation (pawn entry, node facts) for direct calls of the terms.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/context.h"
#include "eval/breakdown.h"
#include "eval/knowledge_hooks.h"
#include "eval/pawn_structure.h"

class KnowledgeTest : public ::testing::Test {
  public:
    void SetUp() override;
    // A search root for the FEN with the current options (asserts the FEN is sound).
    static PlyRecord* Root(const std::string& fen);
    // The node facts of a prepared root; the pawn entry is computed into `entry`.
    static eval::NodeInfo Node(PlyRecord* root, PawnHashEntry& entry);
    static eval::EvalBreakdown Explain(const std::string& fen);
    static int32_t Evaluate(const std::string& fen);  // side to move's view
    static int32_t Fast(const std::string& fen);
    static void Option(const char* name, const char* value);
};

// The colour-mirrored twin of a FEN: ranks reversed, colours and side exchanged.
std::string MirrorFen(const std::string& fen);
