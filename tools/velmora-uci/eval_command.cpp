#include "eval_command.h"

#include <algorithm>
#include <utility>

#include "board/position.h"
#include "eval/breakdown.h"
#include "interface/engine_params.h"

namespace {

std::vector<std::pair<std::string, std::string>>& RecordedOptions() {
    static std::vector<std::pair<std::string, std::string>> options;
    return options;
}

}  // namespace

void RecordEvalOption(const std::string& name, const std::string& value) {
    RecordedOptions().emplace_back(name, value);
}

std::vector<std::string> EvalCommandLines(bool startPosition, const std::string& fen,
                                          const std::vector<std::string>& moves) {
    SetDefaultEngineParams();
    for (const auto& [name, value] : RecordedOptions()) ApplyEngineOption(name, value);
    uint8_t board[kBoardBytes];
    int side = kWhite;
    uint16_t flags = 0;
    if (startPosition) {
        SetStartPosition(board, side, flags);
    } else if (!ParseFen(fen.c_str(), board, side, flags)) {
        return {"info string eval: no valid position"};
    }
    std::copy(board, board + kBoardBytes, gamePosition.board);
    gamePosition.side = side;
    gamePosition.flags = flags;
    ResetHistory(gamePosition.board, side, flags);
    for (const std::string& text : moves) {
        const Move move = ParseLegalMove(text.c_str());
        if (move == kNoMove || !PlayGameMove(move)) {
            return {"info string eval: illegal move " + text};
        }
    }
    std::vector<std::string> lines;
    for (const std::string& line : eval::BreakdownLines(eval::ExplainGamePosition())) {
        lines.push_back("info string " + line);
    }
    return lines;
}
