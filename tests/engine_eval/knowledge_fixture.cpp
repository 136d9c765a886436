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
        phase &= ~static_cast<uint32_t>(eval::kPawnsOnly);
    }
    const bool reached = e.endgameAfterCaptures[root->captureMask] != 0;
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
    std::reverse(ranks.begin(), ranks.end());
    std::string out;
    for (size_t i = 0; i < ranks.size(); ++i) {
        for (char& c : ranks[i]) {
            c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                            : static_cast<char>(std::toupper(c));
        }
        if (i != 0) out.push_back('/');
        out.append(ranks[i]);
    }
    std::string rights;
    for (char c : std::string("KQkq")) {
        const char swapped = std::isupper(static_cast<unsigned char>(c))
                                 ? static_cast<char>(std::tolower(c))
                                 : static_cast<char>(std::toupper(c));
        if (castling.find(swapped) != std::string::npos) rights += c;
    }
    if (rights.empty()) rights = "-";
    if (ep != "-" && ep.size() == 2) ep[1] = static_cast<char>('1' + '8' - ep[1]);
    out.append(side == "w" ? " b " : " w ");
    out.append(rights);
    out.push_back(' ');
    out.append(ep);
    out.append(" 0 1");
    return out;
}
