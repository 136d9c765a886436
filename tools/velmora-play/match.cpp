/*
 * Plays a match between the engine controller and either itself or a UCI child process, and adds
 * up what happened. PlayMatch builds one Match, starts the engines once and then runs the games in
 * turn on the calling thread. In a game, PlayGame asks ControllerMove or OpponentMove for the next
 * move until the record shows an end, the ply limit is reached or a side fails. Engine moves come
 * back through HeadlessFrame, a locked queue between the controller's worker and the game loop.
 * The level and the clock are shared by both sides: they give the search limits, the stall limits
 * and the test for a loss on time.
 */
#include "match.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <regex>

#include "app/app_config.h"
#include "chess/move_list.h"
#include "chess/move_text.h"
#include "enginecontrol/engine_controller.h"
#include "enginecontrol/game_clock.h"
#include "enginecontrol/game_clock_link.h"
#include "enginecontrol/level_presets.h"
#include "game/pgn_writer.h"
#include "uci_engine_process.h"

namespace velmora::play {

using namespace enginecontrol;
using chess::GuiMove;

// Presets are tried first, so a text that is also a preset takes the preset's settings. The
// patterns after that must match the whole text. The level is reset at the start and stays at its
// defaults when false is returned.
bool ParseLevel(const std::string& text, CLevel& level) {
    level = CLevel();
    if (const LevelPreset* preset = FindPreset(text)) {
        preset->ApplyTo(level);
        return true;
    }
    std::smatch m;
    // Minutes with an optional increment in seconds: 4'+2" gives SetBlitz(4, 2), and 5' gives
    // SetBlitz(5, 0) because the second group did not match.
    if (std::regex_match(text, m, std::regex(R"((\d+)'(?:\+(\d+)\")?)"))) {
        level.SetBlitz(std::stoi(m[1]), m[2].matched ? std::stoi(m[2]) : 0);
        return true;
    }
    if (std::regex_match(text, m, std::regex(R"((\d+)\")"))) {
        level.levelType = LevelAvTime;
        // Out-of-range values are pulled in, not refused: 500" becomes 300 seconds and 0" becomes
        // 1.
        level.secondsPerMove = std::clamp(std::stoi(m[1]), 1, 300);
        return true;
    }
    // The pattern takes a single digit, so "depth 9" is lowered to 6 and "depth 0" raised to 1,
    // while "depth 12" matches nothing and is no level.
    if (std::regex_match(text, m, std::regex(R"(depth (\d))"))) {
        level.levelType = LevelEasy;
        level.easyDepth = std::clamp(std::stoi(m[1]), 1, 6);
        return true;
    }
    return false;
}

namespace {

// The main frame's side: posts arrive from the worker and are handled here,
// on this thread, in order.
class HeadlessFrame final : public EngineControllerHost {
  public:
    // Runs on the controller's worker, so it just queues the move with its request number. The
    // lock is released before the notify, so the woken thread need not wait for it.
    void PostEngineMove(const GuiMove& move, std::uint32_t requestNumber) override {
        {
            std::lock_guard lock(mutex_);
            posts_.push_back({move, requestNumber});
        }
        posted_.notify_all();
    }
    void EngineStarted() override {}
    void ShowMessage(std::string_view key) override { messages.emplace_back(key); }
    void Beep() override { ++beeps; }

    struct Post {
        GuiMove move;
        std::uint32_t requestNumber;
    };
    // The condition is tested before the first wait and after each wake-up, so a post that came
    // early is found at once and a spurious wake-up does no harm. An empty result means the limit
    // passed with no post.
    std::optional<Post> Next(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, limit, [&] { return !posts_.empty(); })) return std::nullopt;
        Post post = posts_.front();
        posts_.pop_front();
        return post;
    }

    std::vector<std::string> messages;
    int beeps = 0;

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Post> posts_;
};

bool IsLegal(chess::GuiPosition& position, const GuiMove& move) {
    for (const GuiMove& legal : chess::LegalMoves(position))
        if (chess::SameMove(legal, move)) return true;
    return false;
}

// UCI wants lower case, promotion letter included, as in e7e8q. The cast to unsigned char is
// needed because tolower is undefined for negative values.
std::string EngineText(const GuiMove& move) {
    std::string text = chess::CoordinateText(move);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int Side(const game::ChessGame& game) {
    return game.position.whiteToMove ? WhiteSide : BlackSide;
}

// The time a side has left in milliseconds, as the level and the clock say.
std::int64_t RemainingMs(const CLevel& level, const GameClock& clock, const game::ChessGame& game,
                         int side) {
    // In blitz the budget grows with the moves already made: 3 minutes with 2 seconds after 10
    // moves is 180 + 20 = 200 seconds, from which the time used is taken.
    const int moves = MovesMade(game, side);
    std::int64_t budget;
    if (level.levelType == LevelBlitz)
        budget =
            std::int64_t{level.blitzMinutes} * 60 + std::int64_t{level.incrementSeconds} * moves;
    else
        budget = std::int64_t{level.MinutesUpTo(moves)} * 60;
    // May be negative, which is how the callers recognise a loss on time. Those that need a usable
    // duration clamp it themselves.
    return budget * 1000 - clock.UsedMs(side);
}

bool ClockLevel(const CLevel& level) {
    return level.levelType == LevelBlitz || level.levelType == LevelTimeControls;
}

// How long a move may take before the game counts as stalled.
std::chrono::milliseconds StallLimit(const CLevel& level, const GameClock& clock,
                                     const game::ChessGame& game) {
    // The limit is generous, so that a slow move shows up as a loss on time and not as a stall.
    // With a clock it is the time left plus 30 seconds, and an overdrawn clock still gives 30. At
    // 3 seconds a move it is 3 * 20 + 30 = 90 seconds. Other levels get one minute.
    std::int64_t ms = 60000;
    if (ClockLevel(level))
        ms = std::max<std::int64_t>(RemainingMs(level, clock, game, Side(game)), 0) + 30000;
    else if (level.levelType == LevelAvTime)
        ms = std::int64_t{level.secondsPerMove} * 20000 + 30000;
    return std::chrono::milliseconds(ms);
}

std::string GoCommand(const CLevel& level, const GameClock& clock, const game::ChessGame& game) {
    switch (level.levelType) {
        case LevelAvTime:
            return "go movetime " + std::to_string(level.secondsPerMove * 1000);
        case LevelEasy:
            return "go depth " + std::to_string(level.easyDepth);
        default: {
            // Both times are held at 1 ms or more, so an overdrawn clock never sends zero or a
            // negative number.
            const auto w = std::max<std::int64_t>(RemainingMs(level, clock, game, WhiteSide), 1);
            const auto b = std::max<std::int64_t>(RemainingMs(level, clock, game, BlackSide), 1);
            std::string go = "go wtime " + std::to_string(w) + " btime " + std::to_string(b);
            if (level.levelType == LevelBlitz && level.incrementSeconds > 0) {
                const std::string inc = std::to_string(level.incrementSeconds * 1000);
                go += " winc " + inc + " binc " + inc;
            }
            if (level.levelType == LevelTimeControls) {
                // Counted for the side to move, since UCI's movestogo describes the player who is
                // about to think.
                const int toGo = level.MovesToGo(MovesMade(game, Side(game)));
                if (toGo > 0) go += " movestogo " + std::to_string(toGo);
            }
            return go;
        }
    }
}

std::string PositionCommand(const game::ChessGame& game) {
    std::vector<const game::MoveNode*> path;
    // Climbs from the current node to the root, which carries no move, so the path is collected
    // last move first and has to be read backwards below.
    for (const game::MoveNode* n = game.Current(); n && !n->IsRoot(); n = n->parent)
        path.push_back(n);
    std::string command = "position startpos moves";
    for (auto it = path.rbegin(); it != path.rend(); ++it) command += " " + EngineText((*it)->move);
    return command;
}

// The level calls a search was given against what the level and the clock
// say at the request: kinds and moves to go equal, seconds within one
// (a second boundary may pass between the two readings).
bool Agrees(const EngineLevelCall& given, const EngineLevelCall& expected) {
    return given.kind == expected.kind && given.movesToGo == expected.movesToGo &&
           given.increment == expected.increment && given.depth == expected.depth &&
           std::abs(given.seconds - expected.seconds) <= 1;
}

class Match {
  public:
    Match(const MatchOptions& options, MatchFigures& figures)
        : options_(options),
          figures_(figures),
          config_(options.engineDirectory),
          level_(options.level),
          link_(clock_, game_),
          controller_(game_, level_, clock_, config_, frame_) {
        // In self play the controller is to move on both sides, which leaves no opponent's time to
        // ponder in.
        config_.permanentBrain = options.ponder && !options.opponent.empty();
        game_.services.clock = &link_;
    }

    // Called once before the first game. On failure the error text is filled in and no game may be
    // played.
    bool Start(std::string& error) {
        if (controller_.Start(options_.engineDirectory) < 0) {
            error = "the engine did not start";
            return false;
        }
        controller_.SendParameters();
        if (!options_.opponent.empty()) {
            opponent_.emplace(options_.opponent);
            if (!opponent_->Started()) {
                error = "the opponent did not answer \"uci\": " + options_.opponent[0];
                return false;
            }
            for (const std::string& option : options_.opponentOptions) {
                // "Hash=64" is sent as "setoption name Hash value 64". Without an equals sign the
                // whole text is the name and no value follows, the form UCI uses for buttons.
                const std::size_t eq = option.find('=');
                opponent_->Send("setoption name " + option.substr(0, eq) +
                                (eq == std::string::npos ? "" : " value " + option.substr(eq + 1)));
            }
            // Waiting for readyok makes sure the options have been dealt with before the first
            // game begins.
            if (!opponent_->Sync()) {
                error = "the opponent did not answer \"isready\"";
                return false;
            }
        }
        return true;
    }

    void PlayGame(int number) {
        // The controller has White in the odd games and the opponent in the even ones. In self
        // play this is true for all games, so the wins counted below are White's.
        const bool controllerWhite = number % 2 == 1 || options_.opponent.empty();
        // The search of the previous game is stopped before the record it works from is reset.
        controller_.Stop();
        game_.NewGame();
        game_.header.event = "velmora-play " + options_.levelText;
        game_.header.round = std::to_string(number);
        const std::string engineName = "Velmora";
        const std::string opponentName =
            options_.opponent.empty()
                ? engineName
                : std::filesystem::path(options_.opponent[0]).filename().string();
        game_.header.white = controllerWhite ? engineName : opponentName;
        game_.header.black = controllerWhite ? opponentName : engineName;
        if (opponent_) {
            opponent_->Send("ucinewgame");
            opponent_->Sync();
        }
        // A game can end between a ponder hit and the controller's reply, for example when the
        // opponent oversteps the time. A flag left set would make the next game wait for a move
        // nobody requested.
        ponderHit_ = false;
        std::string reason;
        game::GameResult result = game::ResultUnknown;
        int plies = 0;
        for (;;) {
            const game::MoveNode& node = *game_.Current();
            // Looked at before the ply limit, so a mate on the last allowed ply still counts as a
            // mate. The node's move is the mating move, so the colour of its piece is the
            // winner's.
            if (node.endFlags != 0) {
                reason = std::string(game::ChessGame::EndMessage(node));
                result = node.endFlags & game::EndMate
                             ? (chess::IsBlackPiece(node.move.piece) ? game::ResultBlackWins
                                                                     : game::ResultWhiteWins)
                             : game::ResultDraw;
                break;
            }
            if (plies >= options_.maxPlies) {
                reason = "adjudicated after " + std::to_string(plies) + " plies";
                result = game::ResultDraw;
                break;
            }
            const bool white = game_.position.whiteToMove != 0;
            const bool controllerMoves = options_.opponent.empty() || white == controllerWhite;
            const bool ok = controllerMoves ? ControllerMove(reason) : OpponentMove(reason);
            // The result is read from the wording of the reason: "time" or "illegal" in it gives
            // the game to the other side. A stall has neither word and leaves the result unknown,
            // which adds to games but not to wins, draws or losses. Keep this in mind when
            // rewording a reason.
            if (!ok) {
                // A stall, an illegal move or a loss on time ends the game.
                result = reason.find("time") != std::string::npos ||
                                 reason.find("illegal") != std::string::npos
                             ? (white ? game::ResultBlackWins : game::ResultWhiteWins)
                             : game::ResultUnknown;
                break;
            }
            ++plies;
        }
        controller_.Stop();
        game_.header.result = result;
        ++figures_.games;
        const bool whiteWon = result == game::ResultWhiteWins;
        const bool blackWon = result == game::ResultBlackWins;
        // The comparison in the second branch covers both colours: if Black won and the controller
        // had Black, both values are false, so they are equal and it is a win.
        if (result == game::ResultDraw) {
            ++figures_.draws;
        } else if (whiteWon || blackWon) {
            ((whiteWon == controllerWhite) ? figures_.wins : figures_.losses)++;
        }
        std::printf("game %d: %s - %s %s (%s), %d plies\n", number, game_.header.white.c_str(),
                    game_.header.black.c_str(), std::string(game::ResultText(result)).c_str(),
                    reason.c_str(), plies);
        std::fflush(stdout);
        if (!options_.pgnFile.empty()) game::WriteGame(options_.pgnFile.string(), game_);
    }

  private:
    bool ControllerMove(std::string& reason) {
        const int side = Side(game_);
        // After a ponder hit the search is already under way, so no new request is made and no
        // level check is counted; the code goes straight to waiting for the move.
        if (!ponderHit_) {
            // Worked out before the request, from the same clock and move count, to compare with
            // what the controller reports afterwards.
            const EngineLevelCall expected =
                level_.EngineCall(clock_, side, MovesMade(game_, side));
            if (!controller_.Request(EngineThinking)) {
                reason = "no request made";
                ++figures_.stalls;
                return false;
            }
            ++figures_.levelChecks;
            if (!Agrees(controller_.Results().level, expected)) {
                ++figures_.levelDisagreements;
                std::printf("  level calls disagree at ply %zu\n", game_.position.MovesMade());
            }
        }
        ponderHit_ = false;
        const auto limit = StallLimit(level_, clock_, game_);
        GuiMove move;
        for (;;) {
            // A stopped search may have left a post in the queue. AcceptEngineMove tells by the
            // request number whether a post belongs to the current request; others are counted and
            // dropped. The limit starts afresh after a refused post.
            const auto post = frame_.Next(limit);
            if (!post) {
                reason = "stall: no engine move";
                ++figures_.stalls;
                return false;
            }
            if (controller_.AcceptEngineMove(post->requestNumber)) {
                move = post->move;
                break;
            }
            ++figures_.stalePostsRefused;
        }
        if (!IsLegal(game_.position, move)) {
            reason = "illegal engine move " + chess::CoordinateText(move);
            ++figures_.illegalMoves;
            return false;
        }
        // Taken as a copy before the move is played, because the level and the ponder move are
        // still needed after it.
        const EngineResults results = controller_.Results();
        game_.PlayMove(move, true);
        const std::int64_t moveMs = clock_.MoveMs(side);
        if (options_.verbose) {
            std::printf("  ply %zu: %s in %lld ms, given %d s (%d to go), %lld ms left\n",
                        game_.position.MovesMade(), chess::CoordinateText(move).c_str(),
                        static_cast<long long>(moveMs), results.level.seconds,
                        results.level.movesToGo,
                        static_cast<long long>(RemainingMs(level_, clock_, game_, side)));
        }
        ++figures_.engineMoves;
        figures_.engineMoveMsTotal += moveMs;
        figures_.engineMoveMsMax = std::max(figures_.engineMoveMsMax, moveMs);
        // Tested after the move is in the record, so in blitz its own increment already belongs to
        // the budget.
        if (ClockLevel(level_) && RemainingMs(level_, clock_, game_, side) < 0) {
            reason = "engine lost on time";
            ++figures_.timeLosses;
            return false;
        }
        // Pondering needs a game that goes on and a reply to expect. The expected move is set
        // before the request that searches on it.
        if (config_.permanentBrain && game_.Current()->endFlags == 0 &&
            !results.ponderMove.IsNull()) {
            controller_.SetExpectedMove(results.ponderMove);
            controller_.Request(EnginePondering);
        }
        return true;
    }

    bool OpponentMove(std::string& reason) {
        const int side = Side(game_);
        // The whole game is sent from the start position for each move, so the opponent need not
        // remember anything between moves.
        opponent_->Send(PositionCommand(game_));
        opponent_->Send(GoCommand(level_, clock_, game_));
        std::string line;
        if (!opponent_->ReadUntil("bestmove", line,
                                  static_cast<int>(StallLimit(level_, clock_, game_).count()))) {
            reason = "stall: no opponent move";
            ++figures_.stalls;
            return false;
        }
        // Nine characters skip "bestmove ". In "bestmove e2e4 ponder e7e5" the next space is at
        // 13, so 13 - 9 = 4 characters give "e2e4". With no ponder part the length runs to the end
        // of the line.
        const std::string text = line.substr(9, line.find(' ', 9) - 9);
        GuiMove move;
        const std::string san =
            chess::ReadCoordinateMove(game_.position, text, chess::EnglishPieceLetters(), move);
        if (san.empty()) {
            reason = "illegal opponent move " + text;
            ++figures_.opponentIllegalMoves;
            return false;
        }
        // As the frame does with the user's move: a ponder hit keeps the
        // search, anything else stops it.
        const bool hit = controller_.PonderHitTest(move);
        if (!hit) {
            // The state is read before Stop. A miss counts only if a ponder search was running,
            // not when the controller had nothing to ponder on.
            if (controller_.State() == EnginePondering) ++figures_.ponderMisses;
            controller_.Stop();
        }
        game_.PlayMove(move, true);
        // The hit is passed on only after the move is in the record. The flag then tells the next
        // ControllerMove to wait for the running search.
        if (hit) {
            ++figures_.ponderHits;
            controller_.PonderHit();
            ponderHit_ = true;
        }
        if (ClockLevel(level_) && RemainingMs(level_, clock_, game_, side) < 0) {
            reason = "opponent lost on time";
            ++figures_.opponentTimeLosses;
            return false;
        }
        return true;
    }

    // Options and figures belong to the caller and must outlive the match.
    const MatchOptions& options_;
    MatchFigures& figures_;
    app::AppConfig config_;
    // Members are built in this order and destroyed in reverse. The link refers to the clock and
    // the game, and the controller to the game, level, clock, configuration and frame, so it has
    // to stay below them; it is then also gone before the queue its worker posts to.
    game::ChessGame game_;
    CLevel level_;
    GameClock clock_;
    GameClockLink link_;
    HeadlessFrame frame_;
    EngineController controller_;
    std::optional<UciEngineProcess> opponent_;
    bool ponderHit_ = false;
};

}  // namespace

// True means the match was played, not that it went well: stalls, illegal moves and time losses
// are found in the figures.
bool PlayMatch(const MatchOptions& options, MatchFigures& figures, std::string& error) {
    Match match(options, figures);
    if (!match.Start(error)) return false;
    for (int g = 1; g <= options.games; ++g) match.PlayGame(g);
    return true;
}

}  // namespace velmora::play
