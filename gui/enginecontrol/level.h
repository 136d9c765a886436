// The level of the game: how the engine spends its time. A blitz game with an
// optional increment, an average number of seconds per move, a fixed search
// depth (the easy levels) or up to three classical time controls.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/config_archive.h"
#include "app/message_catalog.h"

namespace velmora::game {
class ChessGame;
}

namespace velmora::enginecontrol {

class GameClock;
class EngineLevelSink;

enum LevelType : std::int32_t {
    LevelBlitz = 1,
    LevelAvTime = 2,
    LevelEasy = 3,
    LevelTimeControls = 4,
};

// Clock sides as GameClock counts them (the same as GuiPosition::whiteToMove).
inline constexpr int BlackSide = 0;
inline constexpr int WhiteSide = 1;

// The level calls of one search, worked out on the GUI thread (where the game
// and the clock live) and handed to the engine on its worker thread.
struct EngineLevelCall {
    enum Kind : std::int32_t { None, Blitz, Time, Depth, Infinite };
    Kind kind = None;
    std::int32_t movesToGo = 0;  // Time
    std::int32_t seconds = 0;    // Blitz, Time
    std::int32_t increment = 0;  // Blitz, Time
    std::int32_t depth = 0;      // Depth

    bool operator==(const EngineLevelCall&) const = default;
};

// The level record. Each type keeps its own fields, so switching the type
// keeps what the other types hold. As a section of "Velmora.cfg" it is the
// twelve 32-bit words of Serialize (48 bytes).
class CLevel : public app::ConfigSection {
  public:
    static constexpr int kWords = 12;

    CLevel() = default;

    // Limits minutes to 1 ... 180 and the increment to 0 ... 60; type blitz.
    void SetBlitz(int minutes, int increment);
    // All three entries are copied whatever the count. A 0 ("all remaining
    // moves") becomes 1 in every control but the last one used; minutes are
    // at least 1. Type time controls.
    void SetTimeControls(int count, const std::array<int, 3>& moves,
                         const std::array<int, 3>& minutes);

    // The twelve words in file order: type, seconds per move, blitz minutes,
    // increment, easy depth, control count, then moves and minutes of
    // controls 1, 2, 3.
    void Serialize(app::ConfigWriter& out) const;
    // Reads the twelve words; the record changes only when all of them could
    // be read. False otherwise.
    bool Serialize(app::ConfigReader& in);
    std::array<std::int32_t, kWords> Words() const;
    void SetWords(const std::array<std::int32_t, kWords>& words);

    // ConfigSection: the settings file reads all of its sections before it
    // commits any, so a damaged file leaves the level as it was.
    void Write(app::ConfigWriter& out) const override { Serialize(out); }
    bool Read(app::ConfigReader& in) override;
    void Commit() override;

    // One line for the notation's game start ("3 seconds per move").
    std::u16string Describe(const app::MessageCatalog& catalog) const;

    // Minutes granted up to and including the control in which move
    // `movesMade` + 1 falls (time controls).
    int MinutesUpTo(int movesMade) const;
    // Moves left until the next control; 0 when the current control covers
    // all remaining moves.
    int MovesToGo(int movesMade) const;
    // Time left for `side` (WhiteSide / BlackSide), negative once it is used
    // up. Used for the blitz and the time-control levels.
    std::int64_t RemainingSeconds(const GameClock& clock, int side, int movesMade) const;
    std::int64_t RemainingSeconds(const GameClock& clock, const game::ChessGame& game,
                                  int side) const;

    // The level calls for a search by `side`, who has made `movesMade` moves.
    EngineLevelCall EngineCall(const GameClock& clock, int side, int movesMade) const;
    // Hands those calls to the engine.
    void SendToEngine(const GameClock& clock, int side, int movesMade,
                      EngineLevelSink& engine) const;

    // Equal fields (whatever a pending read holds).
    bool operator==(const CLevel& other) const { return Words() == other.Words(); }

    std::int32_t levelType = LevelAvTime;
    std::int32_t secondsPerMove = 3;
    std::int32_t blitzMinutes = 5;
    std::int32_t incrementSeconds = 0;
    std::int32_t easyDepth = 1;
    std::int32_t timeControlCount = 1;
    std::array<std::int32_t, 3> tcMoves{60, 60, 60};
    std::array<std::int32_t, 3> tcMinutes{5, 5, 5};

  private:
    std::array<std::int32_t, kWords> staged_{};
    bool stagedValid_ = false;
};

// The moves `side` has made on the way to the game's current node: the
// full-move number of that side's last move there, 0 before its first.
int MovesMade(const game::ChessGame& game, int side);

// Where the level calls go: the engine's exports, or a recorder in tests.
class EngineLevelSink {
  public:
    virtual ~EngineLevelSink() = default;
    virtual void SetBlitz(int seconds, int incrementSeconds) = 0;
    virtual void SetTime(int movesToGo, int seconds, int incrementSeconds) = 0;
    virtual void SetDepth(int depth) = 0;
    virtual void SetInfinite() = 0;
};

// Makes the calls of `call` on `engine` (nothing for None).
void SendLevelCall(const EngineLevelCall& call, EngineLevelSink& engine);

}  // namespace velmora::enginecontrol
