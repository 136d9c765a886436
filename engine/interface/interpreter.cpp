#include "interface/interpreter.h"

#include <algorithm>
#include <string>

#include "board/context.h"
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

void SetOption(const Words& words) {
    if (searchState.load() != SearchState::Idle) return;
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
    // The running search works on the context that a new position rebuilds.
    if (searchState.load() != SearchState::Idle) return;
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

void ReportPerftMove(void*, Move move, uint64_t count) {
    char text[6];
    MoveToText(move, text);
    SendLine(std::string(text) + ": " + std::to_string(count), 0);
}

// "go perft N": move paths per root move as "<move>: <count>" lines, then the
// total through onNodes. An extension for hosts and tools; the search does
// not run.
void RunPerft(int depth) {
    PrepareSearchContext();
    uint64_t total = 0;
    if (depth >= 1) {
        total =
            PerftDivide(searchContext, &searchContext.plies[0], depth, ReportPerftMove, nullptr);
    }
    linesSent = true;
    SendNodes(total);
}

void Go(const Words& words) {
    if (searchState.load() != SearchState::Idle) return;
    const int side = gamePosition.side;
    GoRequest request = ParseGoWords(words, side);
    searchMoves = std::move(request.searchMoves);

    if (request.havePerft) {
        searchState = SearchState::Searching;
        RunPerft(request.perftDepth);
        searchState = SearchState::Idle;
        return;
    }
    ApplyGoLevel(request);

    rootSideToMove = side;
    searchState = request.ponder ? SearchState::Pondering : SearchState::Searching;
    SearchOutcome outcome = RunSearchDriver();
    searchState = SearchState::Idle;
    if (!linesSent) SendLine(FinalMoveText(outcome.bestMove, outcome.ponderMove), 0);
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
    std::string_view command = words[0];
    if (command == "stop") {
        stopRequested = true;
    } else if (command == "isready" || command == "uci") {
    } else if (command == "setoption") {
        SetOption(words);
    } else if (command == "go") {
        Go(words);
    } else if (command == "ponderhit") {
        PonderHit();
    } else if (command == "quit") {
        if (searchState.load() != SearchState::Idle) stopRequested = true;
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
