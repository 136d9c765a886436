// The engine controller: runs the engine library on its own worker thread,
// hands it the game's position and level, keeps what it reports and posts
// its move back to the GUI thread.
//
// Threads. Every public operation except Results() and Elapsed() runs on the
// GUI thread. A request copies everything the search needs (position, moves,
// level calls, letters) on the GUI thread, so the worker never reads the
// game. The engine's callbacks run on the worker and write the results under
// a mutex; Results() copies them out whole.
//
// Wiring, on the GUI thread: construct it once the game, its level and clock
// and the settings exist; Start(data directory) and SendParameters() at
// start-up; the host's PostEngineMove queues a call back onto the GUI
// thread, which plays the move only when AcceptEngineMove(number) agrees.
// Every command that changes the game calls Stop() first. A user's move that
// PonderHitTest() recognises is followed by PonderHit(), any other by Stop()
// and a new Request(EngineThinking). ShutDown() (or the destructor) at close.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_config.h"
#include "chess/gui_position.h"
#include "enginecontrol/engine_api.h"
#include "enginecontrol/engine_host.h"
#include "enginecontrol/engine_results.h"
#include "enginecontrol/game_clock.h"
#include "enginecontrol/level.h"
#include "game/chess_game.h"
#include "platform/posix/auto_reset_event.h"
#include "platform/posix/free_memory.h"
#include "platform/posix/gui_wait.h"
#include "platform/posix/thread_priority.h"
#include "platform/posix/tick_clock.h"

namespace velmora::enginecontrol {

// The services the controller runs on; each defaults to the system's.
struct EngineControllerServices {
    EngineApi* engine = nullptr;
    const platform::TickClock* ticks = nullptr;
    const platform::FreeMemory* memory = nullptr;
    const platform::ThreadPriority* priority = nullptr;
    platform::GuiWait* guiWait = nullptr;
};

class EngineController {
  public:
    // How many nice steps the worker goes below the GUI thread.
    static constexpr int kWorkerNiceSteps = 5;
    // Waits of Stop: this many rounds of up to kStopWaitMs each.
    static constexpr int kStopRounds = 21;
    static constexpr int kStopWaitMs = 50;
    // How long a request waits for the worker to take it.
    static constexpr int kStartedWaitMs = 250;

    // Everything passed must outlive the controller.
    EngineController(game::ChessGame& game, const CLevel& level, GameClock& clock,
                     const app::AppConfig& config, EngineControllerHost& host,
                     EngineControllerServices services = {});
    ~EngineController();  // shuts down
    EngineController(const EngineController&) = delete;
    EngineController& operator=(const EngineController&) = delete;

    // Starts the engine with a hash sized from the free memory (one retry at
    // MinimumHashKB) and its book and learning file in `engineDirectory`,
    // then the worker. The hash size taken, or -1 when the engine could not
    // start (no worker then).
    std::int32_t Start(const std::filesystem::path& engineDirectory);
    // The engine options from the settings: Ponder, Prefer Open Positions,
    // Keep Hash Tables, Position Learning, Save Energy, Opening Book. Only
    // while no search runs.
    void SendParameters();
    // The hash cap changed to `maxKB`: shrink to it, or grow as far as the
    // free memory allows. Only while no search runs. Sizes above what the
    // engine's "HashKB" option takes go by its "Hash" option, in whole MB.
    void SetMaximumHash(std::int32_t maxKB);
    // The largest hash the free memory would allow now, counting the hash
    // the engine holds as free (what the options offer as caps).
    std::int32_t AffordableHashKB() const;

    // Asks the worker to think (play the side to move), analyse or ponder
    // (on the expected move); `threat` analyses the position with the sides
    // exchanged. A search still running is stopped first. False when no
    // request was made: a finished game (for thinking, its result text is
    // shown), an illegal exchanged position (a beep), an expected move that
    // is not legal, or no worker.
    bool Request(EngineState type, bool threat = false);
    // Ends the current search without a move. Returns once the worker is
    // idle; after about a second it gives up, says so and counts the
    // engine as idle.
    void Stop();
    // A thinking engine plays its best move at once (the move is posted as
    // usual). Nothing in any other state.
    void MoveNow();
    // The user's move is the one the engine ponders on.
    bool PonderHitTest(const chess::GuiMove& move) const;
    void SetExpectedMove(const chess::GuiMove& move);
    // The pondering search goes on as a normal one; its move will be posted.
    void PonderHit();
    // Stops, ends the worker and the engine. Start may not be called again.
    void ShutDown();

    // GUI thread, on a posted move: true when `requestNumber` is the current
    // request and it was neither stopped nor answered already. The first
    // true answer uses the post up.
    bool AcceptEngineMove(std::uint32_t requestNumber);
    // Clears the reported lines and counts (the hint and threat do this).
    void ClearResults();

    // Any thread.
    EngineState State() const { return static_cast<EngineState>(state_.load()); }
    EngineResults Results() const;
    std::string ScoreText(int line) const { return Results().ScoreText(line); }
    // Milliseconds since the current request was made, at least 1.
    std::uint32_t Elapsed() const;
    std::int32_t HashKB() const { return hashKB_; }
    std::uint32_t CurrentRequest() const { return requestNumber_.load(); }
    bool Stopped() const { return stopped_.load(); }

  private:
    // Everything one search needs, copied on the GUI thread.
    struct SearchJob {
        std::uint32_t number = 0;
        EngineState type = EngineIdle;
        bool threat = false;
        bool fromStart = true;
        std::string fen;                 // when not fromStart
        std::vector<std::string> moves;  // coordinate moves after the start position
        EngineLevelCall level;
        int lineCount = 1;
        chess::GuiPosition position;  // root of the search: the callbacks read moves on it
        std::int32_t moveNumber = 0;
        chess::PieceLetters letters;
    };

    static void OnNodes(std::uint32_t low, std::int32_t high, std::int32_t);
    static void OnDepth(std::int32_t depth, std::int32_t selectiveDepth);
    static void OnCurrMove(const char* move, std::int32_t number, std::int32_t count);
    static void OnLine(const char* text, std::int32_t score);
    static std::int32_t ReturnArgument(std::int32_t value) { return value; }
    static std::int32_t ReturnZero(std::int32_t) { return 0; }

    void WorkerLoop();
    void RunJob(SearchJob& job);
    void HandleLine(const char* text, std::int32_t score);
    void HandleCurrMove(const char* text, std::int32_t number, std::int32_t count);
    // Re-sends a stop or ponder hit that may have reached the engine before
    // its search began (the engine clears both at the start).
    void ResendPending();
    std::int32_t ComputeHashKB(std::int32_t maxKB) const;
    // Resizes the engine's hash to about `kb`; the size it takes.
    std::int32_t SendHashSize(std::int32_t kb);
    enum class JobRefused { None, IllegalExchange, NoExpectedMove };
    JobRefused BuildJob(EngineState type, bool threat, SearchJob& job);
    void ClearResultsLocked();

    game::ChessGame& game_;
    const CLevel& level_;
    GameClock& clock_;
    const app::AppConfig& config_;
    EngineControllerHost& host_;
    EngineApi& engine_;
    const platform::TickClock& ticks_;
    const platform::FreeMemory& memory_;
    const platform::ThreadPriority& priority_;
    platform::BlockingGuiWait blockingWait_;
    platform::GuiWait& guiWait_;

    EngineCallbacks callbacks_{};
    std::int32_t hashKB_ = 0;
    bool engineRunning_ = false;  // Init succeeded, Quit not yet called
    bool shutDown_ = false;
    chess::GuiMove expectedMove_;  // GUI thread

    std::atomic<std::int32_t> state_{EngineIdle};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> moveNowWanted_{false};
    std::atomic<bool> ponderHitWanted_{false};
    std::atomic<std::uint32_t> requestNumber_{0};
    std::atomic<std::uint32_t> startTick_{0};
    bool answered_ = false;  // GUI thread: the current request's move was accepted

    // The hand-over of a request to the worker.
    std::mutex jobMutex_;
    std::optional<SearchJob> pendingJob_;
    bool quit_ = false;
    platform::AutoResetEvent requestEvent_;
    platform::AutoResetEvent startedEvent_;
    platform::AutoResetEvent workerDone_;
    std::thread worker_;
    SearchJob running_;  // worker thread only

    // The results, written by the callbacks and read by the views.
    mutable std::mutex resultsMutex_;
    EngineResults results_;
    LineStore lineStore_;
};

}  // namespace velmora::enginecontrol
