/*
 * Runs the normal evaluation once with a collector attached and turns the collected terms into
 * text. ExplainEvaluation fills the fast terms itself, and Evaluate supplies the rest through the
 * shared `explaining` pointer. That pointer and gMargins are global, so two explanations must not
 * run at the same time.
 */
#include "eval/breakdown.h"

#include <cstdio>

#include "board/position.h"
#include "eval/eval_setup.h"
#include "eval/evaluate.h"
#include "eval/prepare_root.h"

namespace eval {

namespace detail {
EvalBreakdown* explaining = nullptr;
}

EvalBreakdown ExplainEvaluation(SearchContext& ctx, PlyRecord& ply) {
    EvalBreakdown b;
    const int side = ply.side;
    // Scores kept for the side to move are multiplied by this to give White's view: a value of 30
    // with Black to move becomes -30.
    const int sign = side == kWhite ? 1 : -1;
    b.material = ply.material[kWhite] - ply.material[kBlack];
    b.pieceSquare = sign * ply.pstScore;
    b.drawOffset = -sign * gEval.drawOffset[side];
    const LazyMargins saved = gMargins;
    const uint8_t threat = ply.threatFlag;
    // Points at a local, so it must be cleared before this function returns.
    detail::explaining = &b;
    const int32_t value = Evaluate(ctx, ply, -kFullWindow, kFullWindow, -1);
    detail::explaining = nullptr;
    gMargins = saved;
    ply.threatFlag = threat;
    b.sideToMoveTotal = value;
    b.total = sign * value;
    return b;
}

EvalBreakdown ExplainGamePosition() {
    PlyRecord* root = PrepareRoot(searchContext, gamePosition);
    // Reads the root's phase from gEval, so it has to follow the preparation of the root.
    SetDrawOffsets(root->side);
    return ExplainEvaluation(searchContext, *root);
}

std::vector<std::string> BreakdownLines(const EvalBreakdown& b) {
    std::vector<std::string> lines;
    auto add = [&](const char* name, int32_t v) {
        char text[64];
        std::snprintf(text, sizeof text, "%-13s %6d", name, v);
        lines.emplace_back(text);
    };
    add("material", b.material);
    add("piece-square", b.pieceSquare);
    add("draw offset", b.drawOffset);
    // A recognized ending skips the ordinary terms, so only its verdict and the positional value
    // are listed.
    if (b.recognized) {
        lines.emplace_back(b.draw ? "recognizer    draw" : "recognizer    result");
        add("positional", b.positional);
    } else {
        add("pawns", b.terms.pawns);
        add("  centroid", b.kingToCentroid);
        add("knights", b.terms.knights);
        add("bishops", b.terms.bishops);
        add("rooks", b.terms.rooks);
        add("queens", b.terms.queens);
        add("king safety", b.kingSafety);
        add("king", b.terms.king);
        add("misc", b.terms.misc);
        add("tempo", b.tempo);
        add("mobility", b.mobility);
        add("centre", b.centre);
        add("scale", b.scale);
        add("positional", b.positional);
    }
    add("total", b.total);
    return lines;
}

}  // namespace eval
