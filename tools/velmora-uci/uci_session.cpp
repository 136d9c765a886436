#include "uci_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "eval_command.h"
#include "info_text.h"
#include "interface/interpreter.h"
#include "private_position.h"
#include "quellar.h"
#include "uci_options.h"

UciSession* activeSession = nullptr;

namespace {

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string Join(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += words[i];
    }
    return text;
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Shortest spacing of "info currmove" lines.
constexpr int64_t kCurrMoveIntervalMs = 100;

// The option through which the engine accepts a host's own "go" words.
constexpr const char* kGoParametersOption = "Go Parameters";

}  // namespace

UciSession::UciSession() = default;

UciSession::~UciSession() {
    Shutdown();
}

void UciSession::Print(const std::string& line) {
    std::lock_guard<std::mutex> lock(printMutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int64_t UciSession::ElapsedMs() const {
    return NowMs() - startMs_;
}

bool UciSession::HandleLine(const std::string& raw) {
    std::vector<std::string> words = Split(raw);
    if (words.empty()) return true;
    const std::string& command = words[0];
    if (command == "uci") {
        Print(std::string("id name ") + QuellarGetVersion());
        Print(std::string("id author ") + QuellarGetAuthor());
        SendOptions();
        Print("uciok");
    } else if (command == "isready") {
        Print("readyok");
    } else if (command == "setoption") {
        SetOption(words);
    } else if (command == "ucinewgame") {
        StopAndWait();
        QuellarClearHashtable();
    } else if (command == "position") {
        SetPosition(words);
    } else if (command == "go") {
        Go(words);
    } else if (command == "stop") {
        if (Searching()) {
            stopPending_ = true;
            QuellarStopAnalyse();
        }
    } else if (command == "ponderhit") {
        if (Searching()) {
            ponderhitPending_ = true;
            QuellarPonderingOff();
        }
    } else if (command == "eval") {
        for (const std::string& line : EvalCommandLines(startPosition_, fen_, moves_)) Print(line);
    } else if (command == "quit") {
        Shutdown();
        return false;
    }
    return true;
}

void UciSession::SendOptions() {
    for (const UciOption& option : UciOptions()) Print(OptionLine(option));
}

void UciSession::SetOption(const std::vector<std::string>& words) {
    size_t nameAt = 0, valueAt = words.size();
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "name" && nameAt == 0) nameAt = i;
        if (words[i] == "value" && nameAt != 0 && valueAt == words.size()) valueAt = i;
    }
    if (nameAt == 0) return;
    std::string name = Join(words, nameAt + 1, valueAt);
    std::string value = Join(words, valueAt + 1, words.size());
    if (name.empty()) return;
    if (name == "MultiPV" && !value.empty()) {
        int v = std::atoi(value.c_str());
        if (v >= 1 && v <= 20) multiPv_ = v;
    }
    QuellarSetParam(name.c_str(), value.c_str());
    RecordEvalOption(name, value);
}

void UciSession::SetPosition(const std::vector<std::string>& words) {
    if (words.size() < 2) return;
    size_t movesAt = words.size();
    for (size_t i = 2; i < words.size(); ++i) {
        if (words[i] == "moves") {
            movesAt = i;
            break;
        }
    }
    if (words[1] == "startpos") {
        startPosition_ = true;
        fen_.clear();
    } else if (words[1] == "fen") {
        startPosition_ = false;
        fen_ = Join(words, 2, movesAt);
    } else {
        return;
    }
    moves_.assign(words.begin() + std::min(movesAt + 1, words.size()), words.end());
}

void UciSession::HandToEngine() {
    if (startPosition_)
        QuellarSetStartPosition();
    else
        QuellarSetPosition(fen_.c_str());
    for (const std::string& move : moves_) QuellarEnterMove(move.c_str());
}

// "go perft N" counts only depths the engine's ply records hold.
bool UciSession::PerftDepthOrComplain(const std::vector<std::string>& words) {
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] != "perft") continue;
        const int depth = i + 1 < words.size() ? std::atoi(words[i + 1].c_str()) : 0;
        if (depth >= 1 && depth <= kMaxPerftDepth) return true;
        Print("info string perft depth must be 1 to " + std::to_string(kMaxPerftDepth));
        return false;
    }
    return true;
}

void UciSession::Go(const std::vector<std::string>& words) {
    StopAndWait();
    if (!PerftDepthOrComplain(words)) return;
    bool ponder = false, perft = false;
    std::vector<std::string> rest;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "ponder") {
            ponder = true;
        } else {
            if (words[i] == "perft") perft = true;
            rest.push_back(words[i]);
        }
    }
    // Without limits a UCI "go" searches until "stop".
    std::string goWords = rest.empty() ? "infinite" : Join(rest, 0, rest.size());
    QuellarSetParam(kGoParametersOption, goWords.c_str());
    HandToEngine();

    searchStartPosition_ = startPosition_;
    searchFen_ = fen_;
    searchMoves_ = moves_;
    perftMode_ = perft;
    perftCounted_ = false;
    searchMultiPv_ = multiPv_;
    depth_ = selectiveDepth_ = 0;
    nodes_ = 0;
    depthSinceLine_ = false;
    lines_.clear();
    stopPending_ = false;
    ponderhitPending_ = false;
    workerDone_ = false;
    startMs_ = NowMs();
    lastCurrMoveMs_ = -1;
    worker_ = std::thread([this, ponder, perft] { RunSearch(ponder, perft); });
}

void UciSession::RunSearch(bool ponder, bool perft) {
    QuellarAnalyse(ponder ? 1 : 0, searchMultiPv_);
    if (perft) {
        if (!perftCounted_) Print("info string perft stopped before the count was complete");
    } else {
        std::string best = BestLine();
        // The engine answers no move where the game is drawn by rule (bare
        // kings, fifty moves); a host would score "0000" as an illegal move.
        const std::string first = FirstWord(best);
        if (first.empty() || first == "0000") {
            const std::string legal =
                FirstLegalMove(searchStartPosition_, searchFen_, searchMoves_);
            if (!legal.empty()) best = legal;
        }
        Print(BestMoveLine(best));
    }
    workerDone_ = true;
}

std::string UciSession::BestLine() const {
    if (lines_.empty()) return "";
    if (searchMultiPv_ <= 1) return lines_.back().text;
    // Several lines per depth: the best score of the deepest depth reported.
    int deepest = 0;
    for (const ReportedLine& l : lines_) deepest = std::max(deepest, l.depth);
    const ReportedLine* best = nullptr;
    for (const ReportedLine& l : lines_) {
        if (l.depth == deepest && (!best || l.score > best->score)) best = &l;
    }
    return best ? best->text : lines_.back().text;
}

void UciSession::RedeliverPending() {
    if (stopPending_) QuellarStopAnalyse();
    if (ponderhitPending_) QuellarPonderingOff();
}

void UciSession::Tick() {
    if (!Searching()) return;
    if (workerDone_) {
        JoinWorker();
        return;
    }
    RedeliverPending();
}

void UciSession::JoinWorker() {
    if (worker_.joinable()) worker_.join();
    stopPending_ = false;
    ponderhitPending_ = false;
}

void UciSession::StopAndWait() {
    if (!Searching()) return;
    stopPending_ = true;
    // The engine clears its stop word when a search starts, so a stop sent
    // just before that is lost; send it again until the search has ended.
    while (!workerDone_) {
        QuellarStopAnalyse();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    JoinWorker();
}

void UciSession::Shutdown() {
    StopAndWait();
}

void UciSession::OnNodes(uint64_t nodes) {
    nodes_ = nodes;
    if (perftMode_) {
        perftCounted_ = true;
        Print("");
        Print("Nodes searched: " + std::to_string(nodes));
    }
    RedeliverPending();
}

void UciSession::OnDepth(int depth, int selectiveDepth) {
    depth_ = depth;
    selectiveDepth_ = selectiveDepth;
    depthSinceLine_ = true;
    RedeliverPending();
}

void UciSession::OnCurrMove(const char* move, int number, int /*count*/) {
    // The engine reports a new depth only after the first move of it, so the
    // line carries no depth. At most ten lines a second: a host reading a
    // flood of them under load falls behind the clock.
    const int64_t now = ElapsedMs();
    if (lastCurrMoveMs_ < 0 || now - lastCurrMoveMs_ >= kCurrMoveIntervalMs) {
        lastCurrMoveMs_ = now;
        Print(std::string("info currmove ") + move + " currmovenumber " + std::to_string(number));
    }
    RedeliverPending();
}

void UciSession::OnLine(const char* text, int32_t score) {
    if (perftMode_) {
        Print(text);
        return;
    }
    if (score == kBookScore) {
        Print(std::string("info string book ") + text);
        lines_.push_back({text, score, 0});
        return;
    }
    // A principal line follows its depth report; the final-move text of a
    // search that reported no line does not.
    const bool principal = depthSinceLine_;
    depthSinceLine_ = false;
    if (searchMultiPv_ <= 1) lines_.clear();
    const std::string first = FirstWord(text);
    ReportedLine* entry = nullptr;
    for (ReportedLine& l : lines_)
        if (FirstWord(l.text) == first) entry = &l;
    if (!entry) {
        lines_.push_back({text, score, 0});
        entry = &lines_.back();
    }
    *entry = {text, score, principal ? depth_ : 0};
    if (principal) {
        // With several lines, a line's rank among the latest line of every
        // root move, deeper lines first; lines below the last rank are kept
        // for the ranking but not shown.
        int rank = 1;
        if (searchMultiPv_ > 1) {
            // Equal scores keep the order in which the moves were first seen,
            // as the best move does.
            for (const ReportedLine& l : lines_) {
                if (&l == entry) continue;
                if (l.depth > depth_ || (l.depth == depth_ && l.score > score) ||
                    (l.depth == depth_ && l.score == score && &l < entry))
                    ++rank;
            }
        }
        if (rank <= searchMultiPv_) {
            int64_t ms = std::max<int64_t>(ElapsedMs(), 0);
            uint64_t nps = ms > 0 ? nodes_ * 1000 / static_cast<uint64_t>(ms) : nodes_;
            std::string info = "info depth " + std::to_string(depth_) + " seldepth " +
                               std::to_string(selectiveDepth_);
            if (searchMultiPv_ > 1) info += " multipv " + std::to_string(rank);
            info += " score " + UciScore(score) + " nodes " + std::to_string(nodes_) + " nps " +
                    std::to_string(nps) + " time " + std::to_string(ms) + " pv " + text;
            Print(info);
        }
    }
    RedeliverPending();
}
