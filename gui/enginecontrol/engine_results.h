// What the engine has found so far, as one consistent copy for the views.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "chess/gui_move.h"
#include "enginecontrol/level.h"
#include "enginecontrol/line_store.h"
#include "enginecontrol/score_text.h"

namespace velmora::enginecontrol {

// What the engine is doing; the numbers are the ones the frame and the views
// test for.
enum EngineState : std::int32_t {
    EngineIdle = 0,
    EngineThinking = 1,   // it is to play a move
    EngineAnalysing = 2,  // infinite analysis of the position shown
    EnginePondering = 3,  // thinking on the opponent's time about an expected reply
};

struct EngineResults {
    EngineState state = EngineIdle;
    std::int32_t moveNumber = 0;  // full-move number of the request's position
    std::int32_t depth = 0;
    std::int64_t nodes = 0;
    std::int64_t nodesPerSecond = 0;
    std::int32_t currentMoveNumber = 0;  // root move being searched, from 1
    std::int32_t currentMoveCount = 0;   // root moves in all
    std::string currentMoveText;         // "12.Nf3", "12...Nf6"
    std::string expectedMoveText;        // the reply pondered on: "13.Bb5"
    chess::GuiMove expectedMove;
    chess::GuiMove bestMove;
    chess::GuiMove ponderMove;
    // The score of the line the engine reported last; BookMoveScore when it
    // reported none (or only a book move).
    std::int32_t lastScore = BookMoveScore;
    bool blackToMove = false;  // in the request's position: whose the best move is
    EngineLevelCall level;     // the level calls the search was given
    int lineCount = 1;
    std::array<LineRecord, MaxLines> lines{};

    // ScoreText of line k from White's point of view.
    std::string ScoreText(int line) const;
};

}  // namespace velmora::enginecontrol
