#include "interface/interpreter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "board/context.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "interface/engine_params.h"
#include "interface/engine_state.h"
#include "interface/go_command.h"
#include "interface/learning_seam.h"
#include "interface/search_report.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_entry.h"

namespace {

using Words = std::vector<std::string_view>;

// The host may send commands from another thread than the one that runs
// "go". Every command other than "stop", "ponderhit" and "quit" runs under
// this lock, and a search runs with it released: what would change or free
// what the search uses (an option, a hash size, clearing the tables) waits
// in `deferred` and is done, in order, as soon as the search has ended.
std::mutex commandMutex;
std::condition_variable searchEnded;
bool searchRunning = false;                   // guarded by commandMutex
std::thread::id searchThread;                 // the thread running it; guarded likewise
std::vector<std::function<void()>> deferred;  // guarded by commandMutex

// With the lock held: now, or when the running search has ended.
void WhenIdle(std::function<void()> action) {
    if (searchRunning)
        deferred.push_back(std::move(action));
    else
        action();
}

void SetOption(const Words& words) {
    std::string name, value;
    std::string* target = nullptr;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "name") {
            name.clear();
            target = &name;
        } else if (words[i] == "value") {
            target = &value;
        } else if (target) {
            if (!target->empty()) *target += ' ';
            *target += words[i];
        }
    }
    if (name.empty()) return;
    if (value.empty()) {
        if (name == "Clear Hash") ClearAllHashTables();
        if (name == "Clear PosLearning") DeleteLearningFile(learningPath);
        return;
    }
    if (name == kGoParametersOption) {
        std::lock_guard<std::mutex> lock(analysisTextMutex);
        goParameters = value;
        return;
    }
    ApplyEngineOption(name, value);
}

void PrepareSearchContext() {
    PrepareContext(searchContext, gamePosition.board);
    InitRootPly(searchContext, gamePosition.side, gamePosition.flags);
}

void SetPosition(const Words& words) {
    // The running search works on the context that a new position rebuilds,
    // and the host sends the next position with the next analysis.
    if (searchRunning) return;
    if (words.size() < 2) return;
    size_t next = 2;
    bool movesFollow = false;
    if (words[1] == "startpos") {
        SetStartPosition(gamePosition.board, gamePosition.side, gamePosition.flags);
        movesFollow = next < words.size() && words[next] == "moves";
    } else if (words[1] == "fen") {
        size_t end = next;
        while (end < words.size() && words[end] != "moves") ++end;
        std::string fen;
        for (size_t i = next; i < end; ++i) {
            fen += words[i];
            fen += ' ';
        }
        // A refused FEN keeps the previous position.
        uint8_t board[kBoardBytes];
        int side = 0;
        uint16_t flags = 0;
        if (ParseFen(fen.c_str(), board, side, flags)) {
            std::copy(board, board + kBoardBytes, gamePosition.board);
            gamePosition.side = side;
            gamePosition.flags = flags;
        }
        next = end;
        movesFollow = end < words.size();
    }
    ResetHistory(gamePosition.board, gamePosition.side, gamePosition.flags);
    if (movesFollow) {
        for (size_t i = next + 1; i < words.size(); ++i) {
            // Words that do not parse, or are not legal here, are skipped.
            Move move = ParseLegalMove(std::string(words[i]).c_str());
            if (move != kNoMove && !PlayGameMove(move)) break;
        }
    }
    PrepareSearchContext();
}

void ReportPerftMove(Move move, uint64_t count) {
    char text[6];
    MoveToText(move, text);
    SendLine(std::string(text) + ": " + std::to_string(count), 0);
}

// Subtrees this shallow are counted in one piece; "stop" is looked at
// between them, a few milliseconds apart.
constexpr int kPerftPieceDepth = 3;

// Move paths of `depth` plies below `ply` into `count`; false when stopped.
bool CountPaths(SearchContext& ctx, PlyRecord* ply, int depth, uint64_t& count) {
    if (depth <= kPerftPieceDepth) {
        count += Perft(ctx, ply, depth);
        return !stopRequested.load(std::memory_order_relaxed);
    }
    Move moves[256];
    const int n = GenerateLegalMoves(ctx, ply, moves, 256);
    for (int i = 0; i < n; ++i) {
        ply->currentMove = moves[i];
        PlyRecord* child = MakeMove(ctx, ply);
        if (!child) continue;
        const bool going = CountPaths(ctx, child, depth - 1, count);
        UnmakeMove(ctx, ply);
        if (!going) return false;
    }
    return true;
}

// "go perft N": move paths per root move as "<move>: <count>" lines, then the
// total through onNodes. An extension for hosts and tools; the search does
// not run. "stop" ends it early: the moves counted in full are reported, the
// total is not. Depths beyond the ply records count nothing.
void RunPerft(int depth) {
    PrepareSearchContext();
    linesSent = true;
    stopRequested = false;
    if (depth < 1) {
        SendNodes(0);
        return;
    }
    if (depth > kMaxPerftDepth) return;
    SearchContext& ctx = searchContext;
    PlyRecord* root = &ctx.plies[0];
    Move moves[256];
    const int n = GenerateLegalMoves(ctx, root, moves, 256);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        root->currentMove = moves[i];
        PlyRecord* child = MakeMove(ctx, root);
        if (!child) continue;
        uint64_t count = depth == 1 ? 1 : 0;
        const bool complete = depth == 1 || CountPaths(ctx, child, depth - 1, count);
        UnmakeMove(ctx, root);
        if (!complete) return;
        ReportPerftMove(moves[i], count);
        total += count;
    }
    SendNodes(total);
}

void Go(const Words& words) {
    bool perft = false;
    int perftDepth = 0;
    {
        std::lock_guard<std::mutex> lock(commandMutex);
        if (searchRunning) return;
        searchRunning = true;
        searchThread = std::this_thread::get_id();
        const int side = gamePosition.side;
        GoRequest request = ParseGoWords(words, side);
        searchMoves = std::move(request.searchMoves);
        perft = request.havePerft;
        perftDepth = request.perftDepth;
        if (!perft) {
            ApplyGoLevel(request);
            rootSideToMove = side;
        }
        searchState = perft || !request.ponder ? SearchState::Searching : SearchState::Pondering;
    }
    if (perft) {
        RunPerft(perftDepth);
    } else {
        const SearchOutcome outcome = RunSearchDriver();
        if (!linesSent) SendLine(FinalMoveText(outcome.bestMove, outcome.ponderMove), 0);
    }
    {
        std::lock_guard<std::mutex> lock(commandMutex);
        searchState = SearchState::Idle;
        searchRunning = false;
        std::vector<std::function<void()>> waiting;
        waiting.swap(deferred);
        for (auto& action : waiting) action();
    }
    searchEnded.notify_all();
}

void PonderHit() {
    SearchState expected = SearchState::Pondering;
    if (!searchState.compare_exchange_strong(expected, SearchState::Searching)) return;
    int64_t elapsed = EngineClockMs() - driverShared.searchStartMs.load();
    int64_t allowance = int64_t{searchLimits.extraTime} + searchLimits.targetTime;
    if (driverShared.onlyMove.load() || (elapsed >= allowance && driverShared.scoreStable.load() &&
                                         driverShared.firstMoveSearch.load())) {
        stopRequested = true;
    }
}

}  // namespace

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

int ExecuteCommand(std::string_view line) {
    Words words = SplitWords(line);
    if (words.empty()) return 0;
    const std::string_view command = words[0];
    // These three touch only the words the search polls.
    if (command == "stop") {
        stopRequested = true;
        return 1;
    }
    if (command == "ponderhit") {
        PonderHit();
        return 1;
    }
    if (command == "quit") {
        if (searchState.load() != SearchState::Idle) stopRequested = true;
        return 1;
    }
    if (command == "isready" || command == "uci") return 1;
    if (command == "go") {
        Go(words);
        return 1;
    }
    std::lock_guard<std::mutex> lock(commandMutex);
    if (command == "setoption") {
        // Kept as text: the words point into the caller's line.
        WhenIdle([text = std::string(line)] { SetOption(SplitWords(text)); });
    } else if (command == "debug") {
        if (words.size() > 1 && words[1] == "on") debugFlag = true;
        if (words.size() > 1 && words[1] == "off") debugFlag = false;
    } else if (command == "position") {
        SetPosition(words);
    } else {
        return 0;
    }
    return 1;
}

void RunWhenIdle(const std::function<void()>& action) {
    std::lock_guard<std::mutex> lock(commandMutex);
    WhenIdle(action);
}

bool StopSearchAndWait() {
    std::unique_lock<std::mutex> lock(commandMutex);
    // From a callback of the running search itself there is nothing to wait for.
    if (searchRunning && searchThread == std::this_thread::get_id()) {
        stopRequested = true;
        return false;
    }
    while (searchRunning) {
        // Sent again and again: a search that is just starting clears it.
        stopRequested = true;
        searchEnded.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
}

void InspectUnderCommandLock(const std::function<void()>& inspect) {
    std::lock_guard<std::mutex> lock(commandMutex);
    inspect();
}

bool PrepareAnalysis(const std::function<void()>& prepare) {
    std::lock_guard<std::mutex> lock(commandMutex);
    if (searchRunning) return false;
    prepare();
    return true;
}
