/*
 * Translates between the plain values the views use and the controller's own types: a request's
 * number is checked and cast on the way in, and the results are copied field by field on the way
 * out.
 */
#include "platform/controller_frame_engine.h"

namespace velmora::platform {

bool ControllerFrameEngine::Request(int type, bool threat) {
    // The range is checked before the cast, so a number outside the two end states never reaches
    // the controller.
    if (type < enginecontrol::EngineThinking || type > enginecontrol::EnginePondering) return false;
    return controller_.Request(static_cast<enginecontrol::EngineState>(type), threat);
}

views::EngineSnapshot ControllerFrameEngine::Snapshot() const {
    // One local copy feeds the whole snapshot, so its fields and lines come from a single reading.
    const enginecontrol::EngineResults results = controller_.Results();
    views::EngineSnapshot snapshot;
    snapshot.state = results.state;
    snapshot.depth = results.depth;
    snapshot.nodes = results.nodes;
    snapshot.nodesPerSecond = results.nodesPerSecond;
    snapshot.currentMoveText = results.currentMoveText;
    snapshot.currentMoveNumber = results.currentMoveNumber;
    snapshot.currentMoveCount = results.currentMoveCount;
    snapshot.expectedMoveText = results.expectedMoveText;
    snapshot.bestMove = results.bestMove;
    snapshot.ponderMove = results.ponderMove;
    snapshot.expectedMove = results.expectedMove;
    snapshot.lastScore = results.lastScore;
    // The second bound keeps the index within the line limit even if the count were larger.
    for (int i = 0; i < results.lineCount && i < enginecontrol::MaxLines; ++i) {
        const enginecontrol::LineRecord& line = results.lines[static_cast<std::size_t>(i)];
        snapshot.lines.push_back({results.ScoreText(i), line.text, line.depth, line.score});
    }
    return snapshot;
}

}  // namespace velmora::platform
