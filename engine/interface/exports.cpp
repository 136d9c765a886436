// The eighteen exports. Most build one command line and hand it to the
// interpreter, which runs in the caller's thread.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "board/context.h"
#include "board/position.h"
#include "board/tables.h"
#include "interface/engine_params.h"
#include "interface/engine_state.h"
#include "interface/interpreter.h"
#include "interface/learning_seam.h"
#include "interface/quellar.h"
#include "interface/search_report.h"
#include "interface/speed_calibration.h"
#include "interface/text_sink.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_entry.h"

EngineCallbacks engineCallbacks;
std::string learningPath;
std::string bookPath;
std::string positionCommand;
std::string goParameters;
std::mutex analysisTextMutex;
bool debugFlag = false;

namespace {

bool initialised = false;
bool lastRequestWasPonder = false;

constexpr int kInitialHistoryEntries = 200;

// Seconds to milliseconds without overflowing the 32-bit field.
int32_t Milliseconds(int32_t seconds) {
    // Widened first: 2147484 seconds would be 2147484000 ms, past the 32-bit maximum, and is held
    // at 2147483647.
    int64_t ms = int64_t{seconds} * 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(ms, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

std::string Text(const char* text) {
    return text ? text : "";
}

// Also clears up after an initialisation that stopped half-way. The context's pointers are reset
// so that none is left to a freed table.
void ReleaseEngine() {
    FreeAllTables();
    searchContext.pawnTable = nullptr;
    searchContext.firstEvalCache = nullptr;
    searchContext.secondEvalCache = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<GameHistoryEntry>().swap(gamePosition.history);
    std::vector<uint32_t>().swap(gamePosition.repetitionKeys);
    initialised = false;
}

// Needs learningPath set beforehand. On false some tables may already exist, and the caller must
// call ReleaseEngine.
bool InitialiseEngine(int32_t hashKB) {
    if (debugFlag) SendToTextSink("Hello from Quellar 7");
    searchContext.threadNumber = 0;
    if (!AllocateContextTables()) return false;
    searchContext.pawnTable = PawnTable();
    searchContext.firstEvalCache = FirstEvalCache();
    searchContext.secondEvalCache = SecondEvalCache();
    gamePosition.history.reserve(kInitialHistoryEntries);
    InitBoardTables();
    if (!AllocateHashTables(hashKB)) return false;
    ClearAllHashTables();
    ResetLevelClock();
    CalibrateSpeed();
    ShortenLearningFile(learningPath);
    SetDefaultEngineParams();
    engineParams.mainHashKB = static_cast<int32_t>(MainTableKB());
    engineParams.evalHashKB = static_cast<int32_t>(EvalTableKB());
    // This level stays in force for a go that names none, since ApplyGoLevel then leaves the level
    // untouched.
    SetLevel(FixedDepth, 3);
    // The order matters: the history, the context and the root ply are built from the position set
    // first.
    SetStartPosition(gamePosition.board, gamePosition.side, gamePosition.flags);
    ResetHistory(gamePosition.board, gamePosition.side, gamePosition.flags);
    PrepareContext(searchContext, gamePosition.board);
    InitRootPly(searchContext, gamePosition.side, gamePosition.flags);
    ClearPrincipalVariation();
    lastRequestWasPonder = false;
    stopRequested = false;
    searchState = SearchState::Idle;
    return true;
}

}  // namespace

extern "C" {

// Returns hashKB as it was given, not the size obtained, or -1 on failure. A repeated call
// releases the earlier tables before building new ones.
QUELLAR_API int32_t QuellarInit(int32_t hashKB, const EngineCallbacks* callbacks,
                                const char* directory, int32_t /*reserved*/, uint32_t checkValue) {
    if (!callbacks) return -1;
    // A search still running would use the callbacks and tables replaced here.
    if (!StopSearchAndWait()) return -1;
    engineCallbacks = *callbacks;
    const std::string dir = Text(directory);
    // No separator is added, so the directory must end with one: "data/" gives "data/learn.plr",
    // but "data" gives "datalearn.plr".
    learningPath = dir + "learn.plr";
    if (checkValue != QUELLAR_PEER_CHECK_VALUE) return -1;
    bookPath = dir + "book.pbk";
    if (initialised) ReleaseEngine();
    if (!InitialiseEngine(hashKB)) {
        ReleaseEngine();
        return -1;
    }
    initialised = true;
    return hashKB;
}

QUELLAR_API void QuellarQuit(void) {
    // Called from inside the search (a host's callback) it only stops it.
    if (!StopSearchAndWait()) return;
    if (initialised) ReleaseEngine();
}

// The trailing "moves" lets QuellarEnterMove simply append. The returned pointer looks into
// positionCommand and holds only until that string next changes, which QuellarAnalyse also does.
QUELLAR_API const char* QuellarSetStartPosition(void) {
    std::lock_guard<std::mutex> lock(analysisTextMutex);
    positionCommand = "position startpos moves";
    return positionCommand.c_str();
}

// The FEN is not checked here; the interpreter parses it when the analysis starts and keeps the
// previous board if it is refused.
QUELLAR_API const char* QuellarSetPosition(const char* fen) {
    std::lock_guard<std::mutex> lock(analysisTextMutex);
    positionCommand = "position fen " + Text(fen) + " moves";
    return positionCommand.c_str();
}

// A position must be set again after each analysis before moves are entered: the leftover
// "position" plus "e2e4" names neither startpos nor fen, so the move would not be played.
QUELLAR_API const char* QuellarEnterMove(const char* move) {
    std::lock_guard<std::mutex> lock(analysisTextMutex);
    positionCommand += ' ';
    positionCommand += Text(move);
    return positionCommand.c_str();
}

// Both sides get the same clock because ParseGoWords keeps only the values of the side to move.
// For example 300 and 2 give "wtime 300000 btime 300000 winc 2000 binc 2000".
QUELLAR_API const char* QuellarSetBlitz(int32_t seconds, int32_t incrementSeconds) {
    const std::string ms = std::to_string(Milliseconds(seconds));
    std::lock_guard<std::mutex> lock(analysisTextMutex);
    goParameters = "wtime " + ms + " btime " + ms;
    if (incrementSeconds != 0) {
        const std::string inc = std::to_string(Milliseconds(incrementSeconds));
        goParameters += " winc " + inc + " binc " + inc;
    }
    return goParameters.c_str();
}

QUELLAR_API int32_t QuellarSetTime(int32_t movesToGo, int32_t seconds, int32_t incrementSeconds) {
    const std::string ms = std::to_string(Milliseconds(seconds));
    std::lock_guard<std::mutex> lock(analysisTextMutex);
    goParameters = "movestogo " + std::to_string(movesToGo) + " wtime " + ms + " btime " + ms;
    if (incrementSeconds != 0) {
        const std::string inc = std::to_string(Milliseconds(incrementSeconds));
        goParameters += " winc " + inc + " binc " + inc;
    }
    return static_cast<int32_t>(goParameters.size());
}

QUELLAR_API int32_t QuellarSetDepth(int32_t depth) {
    std::lock_guard<std::mutex> lock(analysisTextMutex);
    goParameters = "depth " + std::to_string(depth);
    return static_cast<int32_t>(goParameters.size());
}

QUELLAR_API const char* QuellarSetInfinite(void) {
    std::lock_guard<std::mutex> lock(analysisTextMutex);
    goParameters = "infinite";
    return goParameters.c_str();
}

// Blocks until the search has ended. The texts are copied under the command lock, but the commands
// run after it is released, because ExecuteCommand takes that same non-recursive mutex.
QUELLAR_API int32_t QuellarAnalyse(int32_t ponder, int32_t multiPv) {
    if (!initialised) return 0;
    std::string position, go;
    // Another thread may set options meanwhile; they wait for this.
    const bool idle = PrepareAnalysis([&] {
        linesSent = false;
        if (ponder == 1) {
            lastRequestWasPonder = true;
            engineParams.ponder = true;
        } else {
            // The first normal request after a ponder request keeps the option on; a second in a
            // row turns it off.
            if (!lastRequestWasPonder) engineParams.ponder = false;
            lastRequestWasPonder = false;
        }
        engineParams.multiPv = multiPv;
        // Taken inside the command lock, as the interpreter's setoption also does; the opposite
        // order could deadlock.
        std::lock_guard<std::mutex> lock(analysisTextMutex);
        position = positionCommand;
        // The command is used up: the next analysis without a new position
        // finds only the word "position" and searches the same position again.
        positionCommand = "position";
        // Unlike the position, goParameters is kept, so the next analysis repeats this level
        // unless the host changes it.
        go = "go ";
        if (ponder == 1) go += "ponder ";
        go += goParameters;
    });
    if (!idle) return 0;  // an analysis is running already
    // The position goes first because go takes the side to move from it and reads searchmoves
    // against its board.
    ExecuteCommand(position);
    return ExecuteCommand(go);
}

QUELLAR_API int32_t QuellarStopAnalyse(void) {
    ExecuteCommand("stop");
    return 1;
}

QUELLAR_API int32_t QuellarPonderingOff(void) {
    ExecuteCommand("ponderhit");
    return 1;
}

// Returns 1 even when the option is unknown or refused. During a search the change waits until
// that has ended.
QUELLAR_API int32_t QuellarSetParam(const char* name, const char* value) {
    ExecuteCommand("setoption name " + Text(name) + " value " + Text(value));
    return 1;
}

QUELLAR_API void QuellarClearHashtable(void) {
    // Not under a running search: it clears as soon as that has ended.
    RunWhenIdle([] {
        if (initialised) ClearHashTablesKeepSecondCache();
    });
}

QUELLAR_API const char* QuellarGetVersion(void) {
    return "Quellar Rel";
}

QUELLAR_API const char* QuellarGetAuthor(void) {
    return "The Velmora developers";
}

QUELLAR_API const char* QuellarGetParamList(void) {
    return nullptr;
}

QUELLAR_API int32_t QuellarNextBest(int32_t value) {
    return value;
}

}  // extern "C"
