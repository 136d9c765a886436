/*
 * Answers "eval" by replaying the recorded options on the private engine copy, setting up the
 * position there and prefixing each breakdown line with "info string".
 */
#include "eval_command.h"

#include <algorithm>
#include <utility>

#include "board/position.h"
#include "eval/breakdown.h"
#include "interface/engine_params.h"
#include "private_position.h"

namespace {

std::vector<std::pair<std::string, std::string>>& RecordedOptions() {
    static std::vector<std::pair<std::string, std::string>> options;
    return options;
}

}  // namespace

// Only appends: an option set twice is kept twice and replayed in the order it was set.
void RecordEvalOption(const std::string& name, const std::string& value) {
    RecordedOptions().emplace_back(name, value);
}

std::vector<std::string> EvalCommandLines(bool startPosition, const std::string& fen,
                                          const std::vector<std::string>& moves) {
    // Held until return, because the breakdown reads the position set up below.
    const auto lock = PrivateEngineLock();
    // Defaults go first; set after the replay they would undo it.
    SetDefaultEngineParams();
    for (const auto& [name, value] : RecordedOptions()) ApplyEngineOption(name, value);
    std::string error;
    if (!SetUpPrivatePosition(startPosition, fen, moves, error))
        return {"info string eval: " + error};
    std::vector<std::string> lines;
    for (const std::string& line : eval::BreakdownLines(eval::ExplainGamePosition())) {
        lines.push_back("info string " + line);
    }
    return lines;
}
