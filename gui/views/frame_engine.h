// The engine controller as the main frame and its views use it. The program
// hands in the real controller behind this; the frame's tests use a double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chess/gui_move.h"
#include "enginecontrol/level.h"

namespace velmora::views {

// The controller's states; the numbers are the ones the commands test for.
enum FrameEngineState : int {
    kEngineIdle = 0,
    kEngineThinking = 1,
    kEngineAnalysing = 2,
    kEnginePondering = 3,
};

// The score of a book move, which has no evaluation.
inline constexpr std::int32_t kNoEngineScore = 100000;

// What the engine has found so far, one consistent copy for the views.
struct EngineSnapshot {
    int state = kEngineIdle;
    std::int32_t depth = 0;
    std::int64_t nodes = 0;
    std::int64_t nodesPerSecond = 0;
    std::string currentMoveText;   // the root move being searched, "12.Nf3"
    std::int32_t currentMoveNumber = 0;  // its number among the root moves, from 1
    std::int32_t currentMoveCount = 0;   // the root moves in all
    std::string expectedMoveText;  // the reply pondered on
    chess::GuiMove bestMove;
    chess::GuiMove ponderMove;
    chess::GuiMove expectedMove;
    std::int32_t lastScore = kNoEngineScore;
    struct Line {
        std::string score;  // from White's side: "+0.25", "-M3", "Book"
        std::string text;   // "1.e4 e5 2.Nf3 "
        std::int32_t depth = 0;
        std::int32_t value = 0;  // the engine's score; kNoEngineScore for a book move
    };
    // The lines wanted: one while thinking, analysisLines while analysing.
    std::vector<Line> lines;
};

class FrameEngine {
  public:
    virtual ~FrameEngine() = default;

    virtual int State() const = 0;
    // Think (play the side to move), analyse or ponder on the expected move;
    // `threat` analyses with the sides exchanged. False when no request was
    // made (a finished game, an illegal exchanged position).
    virtual bool Request(int type, bool threat = false) = 0;
    // Ends the current search without a move; returns once the engine is idle.
    virtual void Stop() = 0;
    // A thinking engine plays its best move at once.
    virtual void MoveNow() = 0;
    virtual bool PonderHitTest(const chess::GuiMove& move) const = 0;
    virtual void SetExpectedMove(const chess::GuiMove& move) = 0;
    // The pondering search goes on as a normal one; its move will be posted.
    virtual void PonderHit() = 0;
    // On a posted move: true once for the current request's move; false for
    // a stale post (its request was stopped or replaced since).
    virtual bool AcceptEngineMove(std::uint32_t requestNumber) = 0;
    virtual void ClearResults() = 0;
    virtual EngineSnapshot Snapshot() const = 0;
    // The hash size the engine took, in KB (the About box shows it).
    virtual std::int32_t HashKB() const = 0;
    // The settings changed: the engine options again, and the hash cap.
    virtual void SendParameters() = 0;
    virtual void SetMaximumHash(std::int32_t maxKB) = 0;
    // The largest hash cap the free memory allows now, in KB (the options
    // offer caps up to it).
    virtual std::int32_t AffordableHashKB() const = 0;
    // The game's level, which the next request hands to the engine; set only
    // while no search runs.
    virtual const enginecontrol::CLevel& Level() const = 0;
    virtual void SetLevel(const enginecontrol::CLevel& level) = 0;
    // The game level's type (1 blitz, 2 average time, 3 easy, 4 time
    // controls): the coach is more tolerant at the easy level.
    virtual int LevelType() const = 0;
};

}  // namespace velmora::views
