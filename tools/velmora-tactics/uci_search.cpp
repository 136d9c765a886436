/*
 * Puts one search question to a UCI engine and gathers the replies into a SearchResult. The
 * UciAnalyser constructor sets threads and hash once; each Search then sends the position and
 * depth and feeds every reply through ParseInfoLine until "bestmove" arrives. Lines are collected
 * per depth, and the result counts as ok only after that last word. CachingAnalyser stands in
 * front of another Analyser and answers repeated questions from its map.
 */
#include "uci_search.h"

#include <sstream>

#include "uci_engine_process.h"

namespace velmora::tactics {
namespace {

// A deep search of a hard position on a busy machine takes minutes, never this long.
constexpr int kSearchTimeoutMs = 30 * 60 * 1000;

// Puts a space before every word, the first included, so the text can directly follow " moves":
// {"e2e4", "e7e5"} gives " e2e4 e7e5".
std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += " " + w;
    return text;
}

}  // namespace

// Walks the line word by word and steps over words it does not know. Once the line has proved to
// be an "info" line, `info` is reset, so its old contents are lost even when the answer is false.
bool ParseInfoLine(const std::string& text, InfoLine& info) {
    std::istringstream in(text);
    std::string word;
    if (!(in >> word) || word != "info") return false;
    bool haveDepth = false, haveScore = false;
    info = InfoLine{};
    while (in >> word) {
        if (word == "depth") {
            haveDepth = static_cast<bool>(in >> info.depth);
        } else if (word == "multipv") {
            in >> info.multiPv;
        } else if (word == "nodes") {
            in >> info.nodes;
        } else if (word == "score") {
            std::string kind;
            in >> kind >> info.line.score.value;
            if (kind != "cp" && kind != "mate") return false;
            info.line.score.mate = kind == "mate";
            haveScore = true;
        } else if (word == "lowerbound" || word == "upperbound" || word == "string" ||
                   word == "currmove") {
            return false;
        } else if (word == "pv") {
            in >> info.line.move;
            // Reading ends at the first pv move, so depth, score and nodes count only when they
            // stand before "pv".
            return haveDepth && haveScore && !info.line.move.empty();
        }
    }
    return false;
}

UciAnalyser::UciAnalyser(const std::vector<std::string>& command, int hashMB)
    : engine_(std::make_unique<play::UciEngineProcess>(command)) {
    if (!engine_->Started()) return;
    engine_->Send("setoption name Threads value 1");
    engine_->Send("setoption name Hash value " + std::to_string(hashMB));
    engine_->Sync();
}

UciAnalyser::~UciAnalyser() = default;

bool UciAnalyser::Started() const {
    return engine_->Started();
}

std::string UciAnalyser::EngineName() const {
    return engine_->Name();
}

SearchResult UciAnalyser::Search(const SearchQuestion& question) {
    SearchResult result;
    if (!engine_->Started()) return result;
    // multiPv_ starts at 0, so the first search for one or more lines sends the option; later ones
    // send it only when the number changes.
    if (question.lines != multiPv_) {
        engine_->Send("setoption name MultiPV value " + std::to_string(question.lines));
        multiPv_ = question.lines;
    }
    engine_->Send("ucinewgame");
    if (!engine_->Sync()) return result;
    std::string position = "position fen " + question.fen;
    if (!question.moves.empty()) position += " moves" + Join(question.moves);
    engine_->Send(position);
    engine_->Send("go depth " + std::to_string(question.depth));

    std::map<int, std::map<int, PvLine>> byDepth;  // depth -> multipv -> line
    std::string text;
    while (engine_->ReadLine(text, kSearchTimeoutMs)) {
        if (text.rfind("bestmove", 0) == 0) {
            result.ok = true;
            break;
        }
        InfoLine info;
        if (!ParseInfoLine(text, info) || info.depth < 1) continue;
        // A later report for the same depth and line number replaces the earlier one.
        byDepth[info.depth][info.multiPv] = info.line;
        if (info.multiPv == 1) {
            // A first report at depth 5 grows both vectors to five entries, leaving empty moves
            // and zero nodes for depths 1 to 4.
            if (result.bestByDepth.size() < static_cast<std::size_t>(info.depth)) {
                result.bestByDepth.resize(static_cast<std::size_t>(info.depth));
                result.nodesByDepth.resize(static_cast<std::size_t>(info.depth));
            }
            result.bestByDepth[static_cast<std::size_t>(info.depth - 1)] = info.line.move;
            result.nodesByDepth[static_cast<std::size_t>(info.depth - 1)] = info.nodes;
        }
    }
    // If reading ends before "bestmove", `lines` stays empty, though the per-depth vectors keep
    // what had arrived.
    if (!result.ok) return result;
    // The deepest depth whose best line was reported, all its lines.
    for (auto it = byDepth.rbegin(); it != byDepth.rend(); ++it) {
        if (!it->second.count(1)) continue;
        for (const auto& [number, line] : it->second) result.lines.push_back(line);
        break;
    }
    return result;
}

SearchResult CachingAnalyser::Search(const SearchQuestion& question) {
    if (const auto found = answers_.find(question); found != answers_.end()) return found->second;
    SearchResult result = inner_.Search(question);
    // Failed searches are not stored, so the same question is searched again next time.
    if (result.ok) answers_[question] = result;
    return result;
}

}  // namespace velmora::tactics
