/*
 * Holds the playing level and turns it into stored words, a text for the user and a call for the
 * engine. levelType selects which of the fields count. For time controls, MinutesUpTo finds the
 * time granted so far and MovesToGo the moves left, both stepping through the controls by the same
 * rule. EngineCall combines these with the clock into plain data, and SendLevelCall later passes
 * that data to the engine.
 */
#include "enginecontrol/level.h"

#include <algorithm>
#include <cstdio>

#include "enginecontrol/game_clock.h"
#include "game/chess_game.h"

namespace velmora::enginecontrol {

using app::MessageKey;

void CLevel::SetBlitz(int minutes, int increment) {
    blitzMinutes = std::clamp(minutes, 1, 180);
    incrementSeconds = std::clamp(increment, 0, 60);
    levelType = LevelBlitz;
}

void CLevel::SetTimeControls(int count, const std::array<int, 3>& moves,
                             const std::array<int, 3>& minutes) {
    timeControlCount = count;
    // All three entries are written, used or not. With three controls, moves of 40, 0, 0 are
    // stored as 40, 1, 0.
    for (int i = 0; i < 3; ++i) {
        // Only the last control used may stand for all remaining moves.
        tcMoves[i] = moves[i] == 0 && i <= count - 2 ? 1 : moves[i];
        tcMinutes[i] = std::max(minutes[i], 1);
    }
    levelType = LevelTimeControls;
}

// The order here is the stored format and must match SetWords: moves and minutes alternate from
// word 6 on.
std::array<std::int32_t, CLevel::kWords> CLevel::Words() const {
    return {levelType,  secondsPerMove,   blitzMinutes, incrementSeconds,
            easyDepth,  timeControlCount, tcMoves[0],   tcMinutes[0],
            tcMoves[1], tcMinutes[1],     tcMoves[2],   tcMinutes[2]};
}

void CLevel::SetWords(const std::array<std::int32_t, kWords>& w) {
    levelType = w[0];
    secondsPerMove = w[1];
    blitzMinutes = w[2];
    incrementSeconds = w[3];
    easyDepth = w[4];
    timeControlCount = w[5];
    tcMoves = {w[6], w[8], w[10]};
    tcMinutes = {w[7], w[9], w[11]};
}

void CLevel::Serialize(app::ConfigWriter& out) const {
    for (std::int32_t word : Words()) out.WriteInt32(word);
}

// The words go through a local array, so a failed read leaves the level as it was.
bool CLevel::Serialize(app::ConfigReader& in) {
    std::array<std::int32_t, kWords> words{};
    for (std::int32_t& word : words) in.ReadInt32(word);
    if (in.Failed()) return false;
    SetWords(words);
    return true;
}

// Reads into staged_ only; the level in use does not change until Commit. The flag is cleared
// first because a failed read may leave staged_ partly overwritten.
bool CLevel::Read(app::ConfigReader& in) {
    stagedValid_ = false;
    for (std::int32_t& word : staged_) in.ReadInt32(word);
    stagedValid_ = !in.Failed();
    return stagedValid_;
}

void CLevel::Commit() {
    if (stagedValid_) SetWords(staged_);
    // Staged words are used up by one Commit; a second one without a new Read changes nothing.
    stagedValid_ = false;
}

std::u16string CLevel::Describe(const app::MessageCatalog& catalog) const {
    switch (levelType) {
        case LevelBlitz:
            if (incrementSeconds != 0)
                return catalog.Format(MessageKey::FischerBlitz, blitzMinutes, incrementSeconds);
            if (blitzMinutes == 1) return catalog.Text(MessageKey::GameIn1);
            return catalog.Format(MessageKey::GameInX, blitzMinutes);
        case LevelAvTime:
            if (secondsPerMove == 1) return catalog.Text(MessageKey::TimePerMove1);
            return catalog.Format(MessageKey::TimePerMoveX, secondsPerMove);
        case LevelEasy:
            return catalog.Format(MessageKey::EasyLevelX, easyDepth);
        case LevelTimeControls: {
            // A control takes at most 25 characters with its comma, so three fit and `used` is the
            // length really written. Controls of 40 moves in 120 minutes, 20 in 60 and the rest in
            // 30 give "40/120',20/60',all/30'".
            char text[96];
            int used = std::snprintf(text, sizeof text, "%d/%d'", tcMoves[0], tcMinutes[0]);
            for (int i = 1; i < 3 && i < timeControlCount; ++i) {
                const std::size_t at = static_cast<std::size_t>(used);
                if (tcMoves[i] < 1)
                    used += std::snprintf(text + at, sizeof text - at, ",all/%d'", tcMinutes[i]);
                else
                    used += std::snprintf(text + at, sizeof text - at, ",%d/%d'", tcMoves[i],
                                          tcMinutes[i]);
            }
            return std::u16string(text, text + used);
        }
        default:
            return {};
    }
}

namespace {

// Index of the control that follows control i: the last one used repeats.
int NextControl(int i, int count) {
    // The test against 2 keeps the index inside the three entries even when count is larger.
    return i < count - 1 && i < 2 ? i + 1 : i;
}

}  // namespace

int CLevel::MinutesUpTo(int movesMade) const {
    if (movesMade < 0) return 0;
    int i = 0, moves = 0, minutes = 0;
    // The comparison includes equality, so the next control's time is granted as soon as the last
    // move of a control is made. With 40 moves in 120 minutes, then 20 in 60, 39 moves made give
    // 120 minutes, 40 give 180 and 60 give 240, the last control repeating.
    while (moves <= movesMade) {
        minutes += tcMinutes[i];
        moves += tcMoves[i];
        // A control of all remaining moves ends the count; so does one of
        // no length at all, which would never reach the move.
        if (tcMoves[i] <= 0) break;
        i = NextControl(i, timeControlCount);
    }
    return minutes;
}

// Zero means that the current control covers all remaining moves. With controls of 40 and then 20
// moves, 39 moves made leave 1, 40 leave 20, and 60 leave 20 again.
int CLevel::MovesToGo(int movesMade) const {
    if (movesMade < 0) return -movesMade;
    int i = 0, moves = 0;
    while (tcMoves[i] > 0) {
        moves += tcMoves[i];
        if (moves > movesMade) return moves - movesMade;
        i = NextControl(i, timeControlCount);
    }
    return 0;
}

std::int64_t CLevel::RemainingSeconds(const GameClock& clock, int side, int movesMade) const {
    // Signed: a clock past its time gives a negative number of seconds.
    const std::int64_t used = clock.UsedMs(side) / 1000;
    // The clock counts only used time, so the increments are credited here: 5 minutes plus 3
    // seconds a move, with 100 seconds used and 10 moves made, leaves 300 - 100 + 30 = 230
    // seconds.
    if (levelType == LevelBlitz)
        return std::int64_t{blitzMinutes} * 60 - used + std::int64_t{incrementSeconds} * movesMade;
    return std::int64_t{MinutesUpTo(movesMade)} * 60 - used;
}

std::int64_t CLevel::RemainingSeconds(const GameClock& clock, const game::ChessGame& game,
                                      int side) const {
    return RemainingSeconds(clock, side, MovesMade(game, side));
}

namespace {

// An overdrawn clock gives the engine 1 second instead of zero or a negative time.
std::int32_t AtLeastOneSecond(std::int64_t seconds) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, 1, INT32_MAX));
}

}  // namespace

EngineLevelCall CLevel::EngineCall(const GameClock& clock, int side, int movesMade) const {
    EngineLevelCall call;
    switch (levelType) {
        case LevelBlitz:
            call.kind = EngineLevelCall::Blitz;
            call.seconds = AtLeastOneSecond(RemainingSeconds(clock, side, movesMade));
            call.increment = incrementSeconds;
            break;
        case LevelAvTime:
            // Sixty moves in sixty times the average, whatever the clock says.
            call.kind = EngineLevelCall::Time;
            call.movesToGo = 60;
            call.seconds = secondsPerMove * 60;
            break;
        case LevelEasy:
            call.kind = EngineLevelCall::Depth;
            call.depth = easyDepth;
            break;
        case LevelTimeControls: {
            call.seconds = AtLeastOneSecond(RemainingSeconds(clock, side, movesMade));
            const int toGo = MovesToGo(movesMade);
            // With no move count left to reach, the remaining time is sent as a blitz call for the
            // rest of the game.
            if (toGo < 1) {
                call.kind = EngineLevelCall::Blitz;
            } else {
                call.kind = EngineLevelCall::Time;
                call.movesToGo = toGo;
            }
            break;
        }
        default:
            break;
    }
    return call;
}

void CLevel::SendToEngine(const GameClock& clock, int side, int movesMade,
                          EngineLevelSink& engine) const {
    SendLevelCall(EngineCall(clock, side, movesMade), engine);
}

// The sink receives at most one call; a call of kind None sends nothing.
void SendLevelCall(const EngineLevelCall& call, EngineLevelSink& engine) {
    switch (call.kind) {
        case EngineLevelCall::Blitz:
            engine.SetBlitz(call.seconds, call.increment);
            break;
        case EngineLevelCall::Time:
            engine.SetTime(call.movesToGo, call.seconds, call.increment);
            break;
        case EngineLevelCall::Depth:
            engine.SetDepth(call.depth);
            break;
        case EngineLevelCall::Infinite:
            engine.SetInfinite();
            break;
        case EngineLevelCall::None:
            break;
    }
}

int MovesMade(const game::ChessGame& game, int side) {
    const game::MoveNode* node = game.Current();
    // Two steps back are enough while the sides alternate: the current move is this side's own or
    // the reply to it. At White's move 12, White gets 12 and Black the number of the move before
    // it. Reaching the root first gives 0.
    for (int step = 0; step < 2 && node && !node->IsRoot(); ++step, node = node->parent) {
        const bool white = node->IsWhiteMove();
        if (white == (side == WhiteSide)) return node->moveNumber;
    }
    return 0;
}

}  // namespace velmora::enginecontrol
