/*
 * Runs the engine's searches on one worker thread and collects their results for the GUI. Request
 * builds a SearchJob from the game, hands it over under jobMutex_ and waits a limited time until
 * the worker has set up the engine. RunJob then searches, while the engine's callbacks fill
 * results_ and lineStore_ under resultsMutex_, from which Results makes its copy. Request numbers
 * tell a current job or move from a replaced one. Start has to succeed before requests are taken,
 * and ShutDown ends the search and joins the worker before it quits the engine.
 */
#include "enginecontrol/engine_controller.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "chess/fen_text.h"
#include "chess/move_text.h"
#include "enginecontrol/hash_size.h"
#include "enginecontrol/line_text.h"

namespace velmora::enginecontrol {

namespace {

// The engine calls back through plain function pointers, so the callbacks
// find the controller here. There is one engine per process.
std::atomic<EngineController*> activeController{nullptr};

// Lets SendLevelCall set the level through the sink interface without knowing the engine.
class EngineLevelCalls final : public EngineLevelSink {
  public:
    explicit EngineLevelCalls(EngineApi& engine) : engine_(engine) {}
    void SetBlitz(int seconds, int increment) override { engine_.SetBlitz(seconds, increment); }
    void SetTime(int movesToGo, int seconds, int increment) override {
        engine_.SetTime(movesToGo, seconds, increment);
    }
    void SetDepth(int depth) override { engine_.SetDepth(depth); }
    void SetInfinite() override { engine_.SetInfinite(); }

  private:
    EngineApi& engine_;
};

// The engine's form of a move: promotion letters in lower case.
std::string EngineMoveText(const chess::GuiMove& move) {
    std::string text = chess::CoordinateText(move);
    // Lowered by hand and so independent of the locale: "e7e8Q" becomes "e7e8q".
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string Number(const char* format, int n) {
    // Room enough for the formats used here: a 32-bit int takes at most 11 characters, and two
    // dots and the final zero make 14.
    char text[24];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// A move the user could legally play in `position` with these squares and
// promotion, filled in whole; false when there is none.
bool LegalMove(chess::GuiPosition& position, const chess::GuiMove& wanted, chess::GuiMove& move) {
    if (!position.TryMove(wanted.from, wanted.to, wanted.promotion, move)) return false;
    return position.LeavesKingSafe(move);
}

}  // namespace

// A service left null is replaced by the system's own. guiWait_ may refer to blockingWait_, which
// is itself built on ticks_, so the three members must be initialised in that order.
EngineController::EngineController(game::ChessGame& game, const CLevel& level, GameClock& clock,
                                   const app::AppConfig& config, EngineControllerHost& host,
                                   EngineControllerServices services)
    : game_(game),
      level_(level),
      clock_(clock),
      config_(config),
      host_(host),
      engine_(services.engine ? *services.engine : TheQuellarEngine()),
      ticks_(services.ticks ? *services.ticks : platform::SystemTickClock()),
      memory_(services.memory ? *services.memory : platform::SystemFreeMemory()),
      priority_(services.priority ? *services.priority : platform::SystemThreadPriority()),
      blockingWait_(ticks_),
      guiWait_(services.guiWait ? *services.guiWait : blockingWait_) {
    callbacks_.reserved0 = nullptr;
    callbacks_.onNodes = &EngineController::OnNodes;
    callbacks_.onDepth = &EngineController::OnDepth;
    callbacks_.onCurrMove = &EngineController::OnCurrMove;
    callbacks_.onLine = &EngineController::OnLine;
    callbacks_.reserved5 = &EngineController::ReturnArgument;
    callbacks_.reserved6 = &EngineController::ReturnZero;
    std::lock_guard lock(resultsMutex_);
    ClearResultsLocked();
}

EngineController::~EngineController() {
    ShutDown();
}

// --- start and options -------------------------------------------------------

std::int32_t EngineController::ComputeHashKB(std::int32_t maxKB) const {
    return HashSizeKB(memory_.AvailableBytes(), hashKB_, maxKB);
}

std::int32_t EngineController::Start(const std::filesystem::path& engineDirectory) {
    // A second Start, or one after ShutDown, changes nothing and returns the size already known.
    if (worker_.joinable() || shutDown_) return hashKB_;
    std::string directory = engineDirectory.string();
    if (directory.empty() || directory.back() != '/') directory += '/';

    // Claims the engine for this controller. When the exchange fails it writes the present owner
    // into `none`; if that is this very controller, the start may go on.
    EngineController* none = nullptr;
    if (!activeController.compare_exchange_strong(none, this) && none != this) {
        hashKB_ = -1;  // another controller owns the engine
        return hashKB_;
    }
    const std::int32_t wanted = ComputeHashKB(config_.maxHashMB * 1024);
    hashKB_ = engine_.Init(wanted, &callbacks_, directory.c_str());
    // A refused size is tried once more with the minimum. If that fails too, the claim is given
    // back so that another controller can start.
    if (hashKB_ == -1 && wanted > MinimumHashKB)
        hashKB_ = engine_.Init(MinimumHashKB, &callbacks_, directory.c_str());
    if (hashKB_ < 0) {
        hashKB_ = -1;
        activeController = nullptr;
        return hashKB_;
    }
    engineRunning_ = true;
    // The flag is set first because SendParameters does nothing without it. The worker does not
    // exist yet, so what the host sends from this call cannot meet a running search.
    host_.EngineStarted();
    worker_ = std::thread([this] { WorkerLoop(); });
    return hashKB_;
}

void EngineController::SendParameters() {
    if (!engineRunning_) return;
    auto flag = [](bool on) { return on ? "true" : "false"; };
    engine_.SetParam("Ponder", flag(config_.permanentBrain));
    engine_.SetParam("Prefer Open Positions", flag(config_.preferOpen));
    engine_.SetParam("Keep Hash Tables", flag(config_.learning));
    engine_.SetParam("Position Learning", flag(config_.learning));
    engine_.SetParam("Save Energy", flag(config_.saveEnergy));
    engine_.SetParam("Opening Book", std::to_string(config_.openingBook).c_str());
}

std::int32_t EngineController::AffordableHashKB() const {
    return ComputeHashKB(MaximumHashKB);
}

std::int32_t EngineController::SendHashSize(std::int32_t kb) {
    // Returns the size really asked for, which the megabyte form rounds down: 1,050,000 KB, if
    // within the maximum, is sent as 1025 and returned as 1,049,600.
    if (kb <= LargestHashKBOption) {
        engine_.SetParam("HashKB", std::to_string(kb).c_str());
        return kb;
    }
    const std::int32_t mb = std::min(kb, MaximumHashKB) / 1024;
    engine_.SetParam("Hash", std::to_string(mb).c_str());
    return mb * 1024;
}

void EngineController::SetMaximumHash(std::int32_t maxKB) {
    if (!engineRunning_) return;
    // A lower limit is applied directly, while a higher one is worked out again from the free
    // memory and may leave the size as it is.
    if (hashKB_ > maxKB) {
        hashKB_ = SendHashSize(maxKB);
    } else if (hashKB_ < maxKB) {
        const std::int32_t kb = ComputeHashKB(maxKB);
        if (kb != hashKB_) hashKB_ = SendHashSize(kb);
    }
}

// --- requests ----------------------------------------------------------------

EngineController::JobRefused EngineController::BuildJob(EngineState type, bool threat,
                                                        SearchJob& job) {
    job.type = type;
    job.threat = threat;
    // The position is copied, so the worker does not depend on the game's board while the user
    // goes on with it.
    job.position = game_.position;
    job.moveNumber = game_.Current()->moveNumber;
    job.letters = game_.localLetters;

    if (threat) {
        // What the opponent would do if it were his move.
        job.position.whiteToMove ^= 1;
        // An en-passant right belongs to the side that had the move and means nothing once the
        // turn is flipped.
        job.position.state &= ~chess::EnPassantMask;
        // If the side really to move is in check, passing the turn would let its king be taken, so
        // there is no threat to search.
        if (!job.position.LastMoveLegal()) return JobRefused::IllegalExchange;
    }
    if (type == EngineThinking) game_.engineWhite = job.position.whiteToMove;

    std::string expectedText;
    chess::GuiMove expected;
    if (type == EnginePondering) {
        if (!LegalMove(job.position, expectedMove_, expected)) return JobRefused::NoExpectedMove;
        // With number 12 at the current node, an expected white move is shown as "13.Nf3" and the
        // job goes on from 13; an expected black one is shown as "12..Nf6" and the number stays.
        // The text has to be written before MakeMove, since notation depends on the position the
        // move is played from.
        if (job.position.whiteToMove) {
            expectedText = Number("%d.", job.moveNumber + 1);
            ++job.moveNumber;
        } else {
            expectedText = Number("%d..", job.moveNumber);
        }
        expectedText += chess::WriteSan(job.position, expected, job.letters);
        job.position.MakeMove(expected);
    }

    if (threat) {
        // No sequence of the game's moves leads to the flipped position, so it goes over as a FEN.
        job.fromStart = false;
        job.fen = chess::WriteFen(job.position);
    } else {
        // The line from the game's start to the current node.
        std::vector<const game::MoveNode*> path;
        bool nullMove = false;
        for (const game::MoveNode* n = game_.Current(); n && !n->IsRoot(); n = n->parent) {
            path.push_back(n);
            nullMove = nullMove || n->IsNullMove();
        }
        if (nullMove) {
            // The engine cannot be told of a pass: it gets the position as it
            // stands, without the moves that led there.
            job.fromStart = false;
            // Taken from game_.position because a ponder job has already played the expected move
            // in its own copy, and that move is appended below.
            job.fen = chess::WriteFen(game_.position);
        } else {
            job.fromStart = game_.header.fen.empty();
            job.fen = game_.header.fen;
            // The nodes were gathered from the current one back to the start, so the reverse walk
            // gives the order of play.
            for (auto it = path.rbegin(); it != path.rend(); ++it)
                job.moves.push_back(EngineMoveText((*it)->move));
        }
        if (type == EnginePondering) job.moves.push_back(EngineMoveText(expected));
    }

    // For a ponder job this is the side to move after the expected move, so the level is the one
    // for the engine's own reply.
    const int side = job.position.whiteToMove ? WhiteSide : BlackSide;
    if (type == EngineAnalysing) {
        job.level.kind = EngineLevelCall::Infinite;
    } else {
        job.level = level_.EngineCall(clock_, side, MovesMade(game_, side));
    }
    // Several lines are for plain analysis only. A setting of 0 is raised to 1, and one above
    // MaxLines is cut to it.
    job.lineCount = type == EngineAnalysing && !threat
                        ? std::clamp<int>(config_.analysisLines, 1, MaxLines)
                        : 1;

    // The refusals have returned before this point, so a refused request leaves the earlier
    // results as they were.
    std::lock_guard lock(resultsMutex_);
    ClearResultsLocked();
    lineStore_.Reset(job.lineCount);
    results_.lineCount = job.lineCount;
    results_.moveNumber = job.moveNumber;
    results_.blackToMove = !job.position.whiteToMove;
    results_.expectedMove = expected;
    results_.expectedMoveText = expectedText;
    results_.level = job.level;
    return JobRefused::None;
}

bool EngineController::Request(EngineState type, bool threat) {
    if (!worker_.joinable()) return false;
    if (type != EngineThinking && type != EngineAnalysing && type != EnginePondering) return false;
    const game::MoveNode& current = *game_.Current();
    // A finished game can still be pondered on, but not analysed or played on; only a thinking
    // request tells the user why.
    if (type != EnginePondering && current.endFlags != 0) {
        if (type == EngineThinking) host_.ShowMessage(game::ChessGame::EndMessage(current));
        return false;
    }
    // One search at a time: a request never lands on a running one.
    if (State() != EngineIdle) Stop();
    // BuildJob reads the clock for the level, so the clock is started before it.
    if (!clock_.running) clock_.Start(game_.position.whiteToMove ? WhiteSide : BlackSide);

    SearchJob job;
    if (const JobRefused refused = BuildJob(type, threat, job); refused != JobRefused::None) {
        // Only the user's threat request deserves the beep; a ponder move
        // that does not fit the position is simply not pondered on.
        if (refused == JobRefused::IllegalExchange) host_.Beep();
        return false;
    }
    startTick_ = ticks_.NowMs();
    // Cleared before the worker can take the new job. A moveNowWanted_ left over from the last
    // search would make ResendPending stop this one at its first callback.
    moveNowWanted_ = false;
    ponderHitWanted_ = false;
    answered_ = false;
    startedEvent_.TryWait();  // a hand-over signal left from a request that timed out
    {
        // Number, stop flag, state and job change under one lock, so the worker cannot see the new
        // job beside the old number.
        std::lock_guard lock(jobMutex_);
        job.number = requestNumber_ + 1;
        requestNumber_ = job.number;
        stopped_ = false;
        state_ = type;
        pendingJob_ = std::move(job);
    }
    requestEvent_.Set();
    // The outcome of the wait is not used: after a timeout the job is still queued, and the worker
    // takes it when it can.
    guiWait_.WaitUntil([this] { return startedEvent_.TryWait(); }, kStartedWaitMs);
    return true;
}

void EngineController::Stop() {
    if (State() == EngineIdle) return;
    {
        std::lock_guard lock(jobMutex_);
        // Set before the engine is told, because the flag does three things: RunJob skips a job it
        // has not begun, it posts no move for one that ends, and the callbacks repeat the stop.
        stopped_ = true;
    }
    engine_.StopAnalyse();
    for (int round = 0; round < kStopRounds; ++round) {
        if (guiWait_.WaitUntil([this] { return State() == EngineIdle; }, kStopWaitMs)) return;
        // The stop is sent again after every second round of waiting, that is after rounds 1, 3, 5
        // and so on.
        if (round % 2 == 1) engine_.StopAnalyse();
    }
    engine_.StopAnalyse();
    host_.ShowMessage("EngineNotStopping");
    // Lets the GUI go on although the search may still be running. A move it finds later is held
    // back by stopped_ or, after a new request, by the older number.
    state_ = EngineIdle;
}

void EngineController::MoveNow() {
    if (State() != EngineThinking) return;
    // stopped_ stays false, and that is the difference from Stop: the search ends early, but
    // RunJob still posts the best move found so far.
    moveNowWanted_ = true;
    engine_.StopAnalyse();
}

bool EngineController::PonderHitTest(const chess::GuiMove& move) const {
    if (State() != EnginePondering) return false;
    return move.from == expectedMove_.from && move.to == expectedMove_.to &&
           move.promotion == expectedMove_.promotion;
}

void EngineController::SetExpectedMove(const chess::GuiMove& move) {
    expectedMove_ = move;
}

void EngineController::PonderHit() {
    {
        std::lock_guard lock(jobMutex_);
        // RunJob decides about posting under the same lock. If the ponder search has already
        // ended, the state is no longer pondering and the hit has no effect here.
        if (state_ != EnginePondering) return;
        // From here the search is a normal one, and its move is posted.
        state_ = EngineThinking;
    }
    ponderHitWanted_ = true;
    engine_.PonderingOff();
}

bool EngineController::AcceptEngineMove(std::uint32_t requestNumber) {
    // The last test for a posted move, as a stop or a new request may have come while it was on
    // its way. A move of request 7 is refused once request 8 exists, and answered_ refuses a
    // second delivery of the same one.
    if (requestNumber != requestNumber_ || stopped_ || answered_) return false;
    answered_ = true;
    return true;
}

void EngineController::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (worker_.joinable()) {
        // The order matters: the search is stopped, the worker is woken to see quit_ and joined,
        // and only then does the engine quit, since until the join the worker may still be inside
        // it.
        Stop();
        {
            std::lock_guard lock(jobMutex_);
            quit_ = true;
        }
        requestEvent_.Set();
        // A search that will not stop would keep the join waiting for ever;
        // keep telling the engine until the worker has left.
        while (!workerDone_.WaitFor(50)) engine_.StopAnalyse();
        worker_.join();
    }
    if (engineRunning_) engine_.Quit();
    engineRunning_ = false;
    EngineController* self = this;
    // The exchange clears the claim only if it is this controller's, so one that failed to start
    // does not take the engine from its owner.
    activeController.compare_exchange_strong(self, nullptr);
}

// --- results -----------------------------------------------------------------

void EngineController::ClearResultsLocked() {
    // The caller must hold resultsMutex_. The line count is read first and given back to Reset, so
    // clearing does not change how many lines are kept.
    const int lineCount = lineStore_.LineCount();
    results_.depth = 0;
    results_.nodes = 0;
    results_.nodesPerSecond = 0;
    results_.currentMoveNumber = 0;
    results_.currentMoveCount = 0;
    results_.currentMoveText.clear();
    results_.lastScore = BookMoveScore;
    lineStore_.Reset(lineCount);
}

void EngineController::ClearResults() {
    std::lock_guard lock(resultsMutex_);
    ClearResultsLocked();
}

EngineResults EngineController::Results() const {
    std::lock_guard lock(resultsMutex_);
    // Figures and lines live in two objects, and one lock over both keeps the copy consistent.
    EngineResults copy = results_;
    copy.state = State();
    copy.lineCount = lineStore_.LineCount();
    copy.lines = lineStore_.Lines();
    copy.bestMove = lineStore_.BestMove();
    copy.ponderMove = lineStore_.PonderMove();
    return copy;
}

std::uint32_t EngineController::Elapsed() const {
    // Unsigned subtraction survives a wrap of the tick counter: from 4294967290 to 10 is 16 ms.
    // The minimum of 1 keeps OnNodes from dividing by zero.
    const std::uint32_t ms = ticks_.NowMs() - startTick_.load();
    return ms < 1 ? 1 : ms;
}

// --- the worker ----------------------------------------------------------------

void EngineController::WorkerLoop() {
    priority_.LowerCallingThread(kWorkerNiceSteps);
    for (;;) {
        requestEvent_.Wait();
        std::optional<SearchJob> job;
        {
            std::lock_guard lock(jobMutex_);
            // Looked at before the job, so nothing still pending is begun after a shutdown. A
            // wake-up that finds no job just waits again.
            if (quit_) break;
            job.swap(pendingJob_);
        }
        if (!job) continue;
        // Kept in a member because HandleCurrMove and HandleLine read its position, move number
        // and letters while the search runs.
        running_ = std::move(*job);
        RunJob(running_);
    }
    workerDone_.Set();
}

void EngineController::RunJob(SearchJob& job) {
    bool search;
    {
        std::lock_guard lock(jobMutex_);
        // Stopped or replaced before the worker took it: nothing to search.
        search = job.number == requestNumber_ && !stopped_;
    }
    if (job.fromStart)
        engine_.SetStartPosition();
    else
        engine_.SetPosition(job.fen.c_str());
    EngineLevelCalls levelCalls(engine_);
    SendLevelCall(job.level, levelCalls);
    for (const std::string& move : job.moves) engine_.EnterMove(move.c_str());
    // Signalled even when the search is skipped; otherwise Request would wait out its whole time
    // limit.
    startedEvent_.Set();

    if (search) engine_.Analyse(job.type == EnginePondering ? 1 : 0, job.lineCount);

    chess::GuiMove best;
    {
        std::lock_guard lock(resultsMutex_);
        best = lineStore_.BestMove();
    }
    bool post = false;
    {
        std::lock_guard lock(jobMutex_);
        // If a newer request has replaced this job, state_ already belongs to that one and is left
        // alone.
        if (job.number == requestNumber_) {
            // Only a thinking search plays its move; a ponder search that had
            // its hit has become one.
            post = search && !stopped_ && state_ == EngineThinking && !best.IsNull();
            if (!pendingJob_) state_ = EngineIdle;
        }
    }
    // Called with the lock released, so a host that turns straight back to the controller does not
    // block on jobMutex_.
    if (post) host_.PostEngineMove(best, job.number);
}

void EngineController::ResendPending() {
    // A stop or ponder hit sent before the engine's search began is cleared
    // when it begins; the callbacks run inside the search, so sending again
    // from here cannot miss. Both are harmless when repeated.
    if (stopped_ || moveNowWanted_) engine_.StopAnalyse();
    if (ponderHitWanted_) engine_.PonderingOff();
}

void EngineController::OnNodes(std::uint32_t low, std::int32_t high, std::int32_t) {
    EngineController* self = activeController.load();
    if (!self) return;
    // The count arrives in two halves: high 1 and low 5 make 4294967301. Going through unsigned
    // types keeps the shift free of sign extension. For the speed, 3,000,000 nodes in 1500 ms give
    // 2,000,000 a second.
    const std::int64_t nodes = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | low);
    const double perSecond = static_cast<double>(nodes) * 1000.0 / self->Elapsed();
    std::lock_guard lock(self->resultsMutex_);
    self->results_.nodes = nodes;
    self->results_.nodesPerSecond = static_cast<std::int64_t>(perSecond);
}

void EngineController::OnDepth(std::int32_t depth, std::int32_t) {
    EngineController* self = activeController.load();
    if (!self) return;
    self->ResendPending();
    std::lock_guard lock(self->resultsMutex_);
    self->results_.depth = depth;
}

void EngineController::OnCurrMove(const char* move, std::int32_t number, std::int32_t count) {
    EngineController* self = activeController.load();
    if (self) self->HandleCurrMove(move, number, count);
}

void EngineController::OnLine(const char* text, std::int32_t score) {
    EngineController* self = activeController.load();
    if (self) self->HandleLine(text, score);
}

void EngineController::HandleCurrMove(const char* text, std::int32_t number, std::int32_t count) {
    ResendPending();
    // A null text counts as empty. The conversion is done before the lock is taken, so Results
    // waits only for the assignments.
    std::string shown =
        ShowCurrentMove(running_.position, running_.moveNumber, text ? text : "", running_.letters);
    std::lock_guard lock(resultsMutex_);
    results_.currentMoveText = std::move(shown);
    results_.currentMoveNumber = number;
    results_.currentMoveCount = count;
}

void EngineController::HandleLine(const char* text, std::int32_t score) {
    ResendPending();
    const ShownLine line =
        ShowLine(running_.position, running_.moveNumber, text ? text : "", running_.letters);
    // A line from which no move could be shown replaces neither the stored line nor the last
    // score.
    if (line.moves == 0) return;
    std::lock_guard lock(resultsMutex_);
    // The depth is the one OnDepth reported last, as the line comes without its own.
    lineStore_.Store(score, line.text, results_.depth, line.first, line.second);
    results_.lastScore = score;
}

}  // namespace velmora::enginecontrol
