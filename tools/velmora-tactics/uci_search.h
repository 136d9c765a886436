// Searches by an independent UCI engine (Debian's stockfish) at a fixed
// depth. Every search starts from a cleared engine ("ucinewgame"), so with
// one thread the same question always gets the same answer, whichever
// process asks it and whatever it searched before.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace velmora::play {
class UciEngineProcess;
}

namespace velmora::tactics {

// A score from the side to move's view: centipawns, or a mate in `value`
// moves (negative: the side to move is mated).
struct Score {
    bool mate = false;
    int value = 0;
};

struct PvLine {
    std::string move;  // coordinate form, "e2e4", "e7e8q"
    Score score;
};

struct SearchResult {
    bool ok = false;
    // The lines of the last completed depth, best first.
    std::vector<PvLine> lines;
    // For depth d at index d - 1: the best line's first move and the nodes
    // searched until then.
    std::vector<std::string> bestByDepth;
    std::vector<std::uint64_t> nodesByDepth;
};

// One search: the position (FEN, then coordinate moves), the depth and the
// number of best lines wanted.
struct SearchQuestion {
    std::string fen;
    std::vector<std::string> moves;
    int depth = 0;
    int lines = 1;
    bool operator<(const SearchQuestion& o) const {
        return std::tie(fen, moves, depth, lines) < std::tie(o.fen, o.moves, o.depth, o.lines);
    }
};

class Analyser {
  public:
    virtual ~Analyser() = default;
    virtual SearchResult Search(const SearchQuestion& question) = 0;
};

// Reads one "info" line of a UCI engine into `line` with its depth and
// multipv number; false for lines without a complete scored pv (current
// move reports, bounds, strings).
struct InfoLine {
    int depth = 0;
    int multiPv = 1;
    std::uint64_t nodes = 0;
    PvLine line;
};
bool ParseInfoLine(const std::string& text, InfoLine& info);

class UciAnalyser final : public Analyser {
  public:
    // `command`: the engine program and its arguments. One thread, a hash of
    // `hashMB`.
    UciAnalyser(const std::vector<std::string>& command, int hashMB);
    ~UciAnalyser() override;

    bool Started() const;
    std::string EngineName() const;
    SearchResult Search(const SearchQuestion& question) override;

  private:
    std::unique_ptr<play::UciEngineProcess> engine_;
    int multiPv_ = 0;
};

// Remembers every answer, so asking again costs nothing (the answers do not
// change; see above).
class CachingAnalyser final : public Analyser {
  public:
    explicit CachingAnalyser(Analyser& inner) : inner_(inner) {}
    SearchResult Search(const SearchQuestion& question) override;
    void Clear() { answers_.clear(); }

  private:
    Analyser& inner_;
    std::map<SearchQuestion, SearchResult> answers_;
};

}  // namespace velmora::tactics
