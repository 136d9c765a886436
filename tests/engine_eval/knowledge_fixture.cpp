/*
 * Turns a FEN into a prepared search root and runs the evaluation on it for the tests. Root does
 * the groundwork: it fills the global gamePosition, resets the history and prepares searchContext.
 * Node, Explain and Fast build on that shared state, so a second call of Root replaces the
 * position of the first. MirrorFen stands apart and works on the text alone.
 */
#include "knowledge_fixture.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "board/position.h"
#include "eval/eval_setup.h"
#include "eval/evaluate.h"
#include "eval/prepare_root.h"
#include "interface/engine_params.h"

void KnowledgeTest::SetUp() {
    SetDefaultEngineParams();
}

void KnowledgeTest::Option(const char* name, const char* value) {
    ASSERT_TRUE(ApplyEngineOption(name, value)) << name;
}

PlyRecord* KnowledgeTest::Root(const std::string& fen) {
    uint8_t board[kBoardBytes];
    int side = 0;
    uint16_t flags = 0;
    if (!ParseFen(fen.c_str(), board, side, flags)) {
        ADD_FAILURE() << "unsound FEN " << fen;
        return nullptr;
    }
    std::copy(board, board + kBoardBytes, gamePosition.board);
    gamePosition.side = side;
    gamePosition.flags = flags;
    ResetHistory(gamePosition.board, side, flags);
    // PrepareRoot takes its position from gamePosition, so the copy above must be complete; the
    // draw offsets in turn need the side from the finished root.
    PlyRecord* root = eval::PrepareRoot(searchContext, gamePosition);
    eval::SetDrawOffsets(root->side);
    return root;
}

eval::NodeInfo KnowledgeTest::Node(PlyRecord* root, PawnHashEntry& entry) {
    eval::ComputePawnEntry(searchContext.board, entry);
    entry.check = root->pawnLock;
    const eval::EvaluationSetup& e = eval::gEval;
    uint32_t phase = e.phaseFlags;
    if (root->phase[0] + root->phase[1] == 0) {
        phase |= eval::kPawnsOnly;
    } else {
        // The bit is cleared explicitly, because the phase flags copied from the setup may already
        // carry it.
        phase &= ~static_cast<uint32_t>(eval::kPawnsOnly);
    }
    const bool reached = e.endgameAfterCaptures[root->captureMask] != 0;
    // The result points to the caller's entry, which must outlive it.
    return {&searchContext,
            root,
            &entry,
            phase,
            e.rootIsEndgamePhase() || reached,
            (e.phaseFlags & eval::kEndgame) != 0 || reached};
}

eval::EvalBreakdown KnowledgeTest::Explain(const std::string& fen) {
    PlyRecord* root = Root(fen);
    return eval::ExplainEvaluation(searchContext, *root);
}

int32_t KnowledgeTest::Evaluate(const std::string& fen) {
    return Explain(fen).sideToMoveTotal;
}

int32_t KnowledgeTest::Fast(const std::string& fen) {
    return eval::FastEvaluation(*Root(fen));
}

std::string MirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, ep;
    in >> placement >> side >> castling >> ep;
    std::vector<std::string> ranks;
    std::stringstream ps(placement);
    for (std::string r; std::getline(ps, r, '/');) ranks.push_back(r);
    auto swapCase = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    };
    std::ostringstream out;
    // Ranks are written in reverse order with the piece colours swapped, while the files stay as
    // they are.
    for (size_t i = ranks.size(); i-- > 0;) {
        for (char c : ranks[i]) out << swapCase(c);
        if (i != 0) out << '/';
    }
    out << (side == "w" ? " b " : " w ");
    bool anyRight = false;
    for (char c : {'K', 'Q', 'k', 'q'}) {
        // The input is searched for the opposite case, so a 'k' there gives 'K' here, and the
        // output keeps the order KQkq.
        if (castling.find(swapCase(c)) != std::string::npos) {
            out << c;
            anyRight = true;
        }
    }
    if (!anyRight) out << '-';
    if (ep.size() == 2) {
        // The rank is reflected: for e3, '1' + '8' - '3' gives '6', so e3 becomes e6.
        out << ' ' << ep[0] << static_cast<char>('1' + '8' - ep[1]);
    } else {
        out << " -";
    }
    out << " 0 1";
    return out.str();
}
