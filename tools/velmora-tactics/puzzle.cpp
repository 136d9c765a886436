/*
 * Turns a candidate position into a puzzle of several moves by questioning an engine, and tests
 * finished puzzles by the same rules. LooksLikePuzzle is a cheap filter; BuildPuzzle lets
 * DecideStep find the right moves at each trainee turn, plays the first of them, adds the engine's
 * reply and at the end hands the whole to CheckPuzzle. The board and the list of moves since the
 * FEN must advance together, because legality and mates are worked out on the board while the
 * engine is given the FEN and the moves. Mates in one are settled on the board without a search.
 */
#include "puzzle.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "chess/fen_text.h"
#include "chess/move_list.h"
#include "chess/move_text.h"
#include "puzzle_rules.h"

namespace velmora::tactics {

// Moves are compared as plain strings with those in the engine's lines, so upper and lower case
// must not differ. The cast to unsigned char is needed because tolower is undefined for negative
// values.
std::string EngineText(const chess::GuiMove& move) {
    std::string text = chess::CoordinateText(move);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

namespace {

std::vector<std::string> LegalMoveTexts(chess::GuiPosition& position) {
    std::vector<std::string> texts;
    for (const chess::GuiMove& m : chess::LegalMoves(position)) texts.push_back(EngineText(m));
    return texts;
}

// Every move that mates at once, in text order.
std::vector<std::string> MatingMoves(chess::GuiPosition& position) {
    std::vector<std::string> mates;
    for (const chess::GuiMove& m : chess::LegalMoves(position)) {
        position.MakeMove(m);
        if (position.IsMate()) mates.push_back(EngineText(m));
        // Undone before the next move is tried, so the caller's position ends as it began.
        position.UnmakeMove(m);
    }
    // The order matters beyond looks: the first mate becomes right[0], the move that BuildPuzzle
    // plays.
    std::sort(mates.begin(), mates.end());
    return mates;
}

// Makes a move given in engine form; false when it is not legal here.
bool Play(chess::GuiPosition& position, const std::string& text) {
    chess::GuiMove move;
    // An empty result counts as failure, and the position is then left without a move made.
    if (chess::ReadCoordinateMove(position, text, chess::EnglishPieceLetters(), move).empty())
        return false;
    position.MakeMove(move);
    return true;
}

// The square a move goes to, numbered as file plus 16 times rank so that it can be compared with
// lastMoveTo: "e2e4" gives 4 + 16 * 3 = 52. Text too short to hold a target gives -1.
int TargetSquare(const std::string& text) {
    if (text.size() < 4) return -1;
    return (text[2] - 'a') + 16 * (text[3] - '1');
}

std::set<std::string> AsSet(const std::vector<std::string>& moves) {
    return {moves.begin(), moves.end()};
}

std::vector<std::string> FirstMoves(const SearchResult& result, std::size_t count) {
    std::vector<std::string> moves;
    for (std::size_t i = 0; i < count && i < result.lines.size(); ++i)
        moves.push_back(result.lines[i].move);
    return moves;
}

// The right moves at one step, as the check decides them.
struct StepDecision {
    std::vector<std::string> right;
    std::optional<SearchResult> result;  // none for a step of mates
};

// `now` must be the position reached from `fen` by `moves`. No decision means that a search failed
// or that no group of at most kMaxRightMoves moves stands out.
std::optional<StepDecision> DecideStep(const std::string& fen,
                                       const std::vector<std::string>& moves,
                                       chess::GuiPosition& now, Analyser& engine, int depth) {
    StepDecision decision;
    decision.right = MatingMoves(now);
    // All mating moves are right, however many there are; kMaxRightMoves does not limit them. The
    // missing result tells BuildPuzzle that no scores exist for this step.
    if (!decision.right.empty()) return decision;
    const int legal = static_cast<int>(LegalMoveTexts(now).size());
    int count = 0;
    // Two lines are enough when a single move stands out; four are asked for only if they show no
    // gap. With scores 400, 380 and 100 the first round sees a gap of 20 and gives 0, the second
    // finds the gap of 280 and gives 2.
    for (const int lines : {2, kMaxRightMoves + 1}) {
        const SearchResult r = engine.Search({fen, moves, depth, lines});
        if (!r.ok) return std::nullopt;
        count = RightMoveCount(r.lines, legal);
        if (count > 0) break;
    }
    if (count == 0 || count > kMaxRightMoves) return std::nullopt;
    // The question the check asks: one line more than there are right moves.
    SearchResult r = engine.Search({fen, moves, depth, count + 1});
    // The number of lines asked for can change what a search finds, so the count has to hold under
    // this question too.
    if (!r.ok || RightMoveCount(r.lines, legal) != count) return std::nullopt;
    decision.right = FirstMoves(r, static_cast<std::size_t>(count));
    decision.result = std::move(r);
    return decision;
}

// The depth from which the best line's first move stays a right one.
void FindDepth(const SearchResult& result, const std::vector<std::string>& right, Puzzle& puzzle) {
    // Walks down from the deepest search while the best move is an accepted one. With bests a, b,
    // a, a and only a right, depths 4 and 3 pass, depth 2 stops the walk and the result is 3.
    // Depths without a best move are passed over and do not lower the result.
    const std::set<std::string> accepted = AsSet(right);
    int found = static_cast<int>(result.bestByDepth.size());
    for (int d = found; d >= 1; --d) {
        const std::string& best = result.bestByDepth[static_cast<std::size_t>(d - 1)];
        if (best.empty()) continue;
        if (!accepted.count(best)) break;
        found = d;
    }
    puzzle.findDepth = std::max(found, 1);
    // Entry d - 1 belongs to depth d, so a list that is not empty must reach at least to
    // findDepth.
    puzzle.findNodes = result.nodesByDepth.empty()
                           ? 0
                           : result.nodesByDepth[static_cast<std::size_t>(puzzle.findDepth - 1)];
}

}  // namespace

int Difficulty(int findDepth, std::size_t steps) {
    // A find depth of 7 with three steps gives 7 + 2 * 2 = 11. Zero steps are treated like one,
    // since subtracting from an unsigned zero would wrap round.
    return findDepth + 2 * static_cast<int>(steps > 0 ? steps - 1 : 0);
}

bool LooksLikePuzzle(const SourcePosition& source, Analyser& engine, int screenDepth) {
    chess::GuiPosition position;
    if (!chess::ReadFen(position, source.fen) || position.InCheck()) return false;
    // With a single legal move there is nothing to find.
    if (LegalMoveTexts(position).size() < 2) return false;
    if (!MatingMoves(position).empty()) return true;
    const SearchResult r = engine.Search({source.fen, {}, screenDepth, 2});
    if (!r.ok || r.lines.size() < 2) return false;
    const Score& best = r.lines[0].score;
    const Score& second = r.lines[1].score;
    // Looser than the real test, which searches deeper.
    if (!IsWinningMate(best) && ScoreValue(best) < kWinningScore - 50) return false;
    // This limit is not loosened: 700 against 520 is refused despite the gap. A winning mate skips
    // all the score tests, even when the second move mates as well.
    if (!IsWinningMate(best) && ScoreValue(second) >= kAlreadyWon) return false;
    if (!IsWinningMate(best) && ScoreValue(best) - ScoreValue(second) < kClearMargin - 50)
        return false;
    // Taking back a piece just taken is no puzzle.
    if (source.lastMoveCaptured && TargetSquare(r.lines[0].move) == source.lastMoveTo) return false;
    return true;
}

std::optional<Puzzle> BuildPuzzle(const SourcePosition& source, Analyser& engine,
                                  const BuildSettings& settings) {
    chess::GuiPosition now;
    if (!chess::ReadFen(now, source.fen) || now.InCheck()) return std::nullopt;
    if (LegalMoveTexts(now).size() < 2) return std::nullopt;
    Puzzle puzzle;
    puzzle.fen = source.fen;
    puzzle.source = source;
    std::vector<std::string> moves;
    for (int step = 0; step < settings.maxSteps; ++step) {
        std::optional<StepDecision> decision =
            DecideStep(puzzle.fen, moves, now, engine, settings.depth);
        // Failure at the first step means there is no puzzle; at a later step it only ends the
        // line.
        if (step == 0) {
            if (!decision) return std::nullopt;
            if (decision->result) {
                const SearchResult& r = *decision->result;
                const std::size_t count = decision->right.size();
                for (std::size_t i = 0; i < count; ++i)
                    if (!Wins(r.lines[i].score)) return std::nullopt;
                // The last right line is the weakest of them. If even that one mates, the other
                // moves may score kAlreadyWon or more; otherwise 800 against 600 is refused
                // although the gap is clear.
                const bool mates = IsWinningMate(r.lines[count - 1].score);
                if (!mates && r.lines.size() > count &&
                    ScoreValue(r.lines[count].score) >= kAlreadyWon)
                    return std::nullopt;
                FindDepth(r, decision->right, puzzle);
            } else {
                puzzle.findDepth = 1;  // a mate in one is seen at once
            }
            if (source.lastMoveCaptured && TargetSquare(decision->right[0]) == source.lastMoveTo)
                return std::nullopt;
        } else if (!decision) {
            // The trainee is no longer forced: the line ends with his last move.
            puzzle.steps.back().reply.clear();
            // The reply was stored in the round before and has to go, because CheckPuzzle refuses
            // a reply after the last step. `now` and `moves` still contain it but are not read
            // again.
            break;
        }
        puzzle.steps.push_back({decision->right, {}});
        Play(now, decision->right[0]);
        moves.push_back(decision->right[0]);
        if (!now.HasLegalMove() || step + 1 == settings.maxSteps) break;
        const SearchResult r = engine.Search({puzzle.fen, moves, settings.depth, 1});
        // A missing reply does not spoil the puzzle: the step just added stays as the last one,
        // with its reply empty.
        if (!r.ok || r.lines.empty()) break;
        const std::string reply = r.lines[0].move;
        // The reply is tried on a copy, so one that is illegal or leaves the trainee without a
        // move changes neither the board nor the line.
        chess::GuiPosition after = now;
        if (!Play(after, reply) || !after.HasLegalMove()) break;
        now = after;
        moves.push_back(reply);
        puzzle.steps.back().reply = reply;
    }
    puzzle.difficulty = Difficulty(puzzle.findDepth, puzzle.steps.size());
    // The searches are run once more over the finished line, and a puzzle whose answers do not
    // repeat is dropped.
    if (!CheckPuzzle(puzzle, engine, settings.depth).empty()) return std::nullopt;
    return puzzle;
}

// Replays the solution from the FEN and returns the first failure, with trainee moves counted from
// 1.
std::string CheckPuzzle(const Puzzle& puzzle, Analyser& engine, int depth) {
    chess::GuiPosition now;
    if (!chess::ReadFen(now, puzzle.fen)) return "the position cannot be read";
    if (puzzle.steps.empty()) return "no solution";
    std::vector<std::string> moves;
    for (std::size_t i = 0; i < puzzle.steps.size(); ++i) {
        const PuzzleStep& step = puzzle.steps[i];
        const std::string where = "move " + std::to_string(i + 1) + ": ";
        const bool last = i + 1 == puzzle.steps.size();
        if (step.right.empty()) return where + "no right move";
        const std::vector<std::string> legal = LegalMoveTexts(now);
        for (const std::string& m : step.right)
            if (std::find(legal.begin(), legal.end(), m) == legal.end())
                return where + m + " is not legal";
        // The size of the list serves below as the number of right moves, so a repeated move would
        // falsify the count.
        if (AsSet(step.right).size() != step.right.size()) return where + "a move given twice";
        const std::vector<std::string> mates = MatingMoves(now);
        if (!mates.empty()) {
            if (AsSet(step.right) != AsSet(mates)) return where + "not exactly the mating moves";
            if (!last || !step.reply.empty()) return where + "moves after mate";
        } else {
            const std::size_t count = step.right.size();
            const SearchResult r = engine.Search({puzzle.fen, moves, depth, int(count) + 1});
            if (!r.ok) return where + "the engine gave no answer";
            // The count must match exactly: two listed moves fail when the first alone is clearly
            // ahead, as that gives 1. A match also means that r.lines[0] exists for the message
            // below.
            if (RightMoveCount(r.lines, static_cast<int>(legal.size())) != int(count))
                return where + "not clearly ahead of the other moves";
            if (AsSet(FirstMoves(r, count)) != AsSet(step.right))
                return where + "the engine prefers " + r.lines[0].move;
            // Later steps need only be clearly ahead, not winning.
            if (i == 0)
                for (std::size_t j = 0; j < count; ++j)
                    if (!Wins(r.lines[j].score)) return where + "does not win";
        }
        Play(now, step.right[0]);
        moves.push_back(step.right[0]);
        // A reply and a further step go together: neither may appear without the other.
        if (step.reply.empty()) {
            if (!last) return where + "no reply, yet the line goes on";
            break;
        }
        if (last) return where + "a reply after the trainee's last move";
        if (!Play(now, step.reply)) return where + "the reply " + step.reply + " is not legal";
        moves.push_back(step.reply);
    }
    return {};
}

}  // namespace velmora::tactics
