// The game on the board: its position, move tree, header and flags, and
// every step through the tree.
#pragma once

#include <cstdint>
#include <string_view>

#include "chess/gui_position.h"
#include "chess/move_text.h"
#include "game/game_header.h"
#include "game/game_services.h"
#include "game/game_tree.h"

namespace velmora::game {

enum PlayMode : std::int32_t {
    CompHuman = 0,
    HumanHuman = 1,
    Analyse = 2,
};

// Level type whose coach tolerance is doubled (the "easy" level).
inline constexpr int EasyLevelType = 3;

class ChessGame {
  public:
    ChessGame();
    ChessGame(const ChessGame&) = delete;
    ChessGame& operator=(const ChessGame&) = delete;

    // Empty game from the standard start.
    void NewGame();
    // Starts the game from a FEN position (use after NewGame). On failure the
    // standard start position stays and the result is false.
    bool SetupFromFen(std::string_view fen);

    // Makes a move the user or engine played, stores it and detects the end
    // of the game. Returns true when the user cancelled (nothing changed).
    bool PlayMove(const chess::GuiMove& move, bool interactive);
    // Stores a move already made on `position`. Returns true when cancelled.
    bool AddMove(const chess::GuiMove& move, bool interactive);
    // The side to move passes (a "--" in PGN). False, with nothing changed,
    // when that side is in check.
    bool PlayNullMove();

    // Makes the move of `child` (or of the main continuation when null or
    // when the current node has only one child). False when there is no
    // such child of the current node.
    bool StepForward(MoveNode* child = nullptr);
    // Takes back the current move; with `deleteNode` the node left is
    // removed from its parent's children. False at the root.
    bool StepBack(bool deleteNode);
    // Walks to the position before `node`; returns it, or null for the root.
    MoveNode* GoToParentOf(MoveNode* node);

    // Each returns false, changing nothing, when it does not apply.
    bool DeleteVariation();
    bool DeleteRemainingMoves();
    bool PromoteVariation();

    static bool InVariation(const MoveNode* node);
    MoveNode* LastMoveOf(chess::Colour colour) const;
    MoveNode* NodeAtTextOffset(std::int32_t x) const;
    // The engine's score fell by more than the coach's tolerance since two
    // plies ago; `levelType` is the type of the game's level.
    bool IsCoachBlunder(int levelType) const;

    // Catalogue key of the message for a node's endFlags ("ResMate", ...),
    // empty when no flag is set.
    static std::string_view EndMessage(const MoveNode& node);
    // Shows the loss on time once per game.
    void AnnounceTimeLoss(chess::Colour loser);

    // Sets the current node's endFlags from its position (mate, stalemate,
    // repetition, 50-move rule, insufficient material).
    void DetectGameEnd();

    MoveNode* Current() const { return tree.Current(); }

    chess::GuiPosition position;
    GameTree tree;
    GameHeader header;
    PlayMode playMode = CompHuman;
    std::uint8_t engineWhite = 0;
    std::uint8_t gameRunning = 1;
    std::uint8_t TacticsMode = 0;

    GameServices services;
    int newMoveMode = AddMoveAsk;                                     // from the settings
    chess::PieceLetters localLetters = chess::EnglishPieceLetters();  // the language's letters

  private:
    void MakeNodeMove(MoveNode& node);
    void UnmakeNodeMove(MoveNode& node);
    void EnterNode(MoveNode& node);
    void NotifyStep();
    void RepaintMainWindow();
};

}  // namespace velmora::game
