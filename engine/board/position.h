// The engine's game position and its text input and output.
//
// Where the board code is declared:
//   board/types.h     squares, piece codes, the move word and its fields, position flags
//   board/values.h    material, phase, signature and capture-bit weights by piece code
//   board/position.h  EnginePosition (gamePosition), FEN and coordinate-move text,
//                     history reset, playing a move on the game position, its legal moves
//   board/context.h   AttackEntry, MoveListEntry, TypeList, PlyRecord, SearchContext
//                     (searchContext), PrepareContext, InitRootPly
//   board/tables.h    tables built at start: step lists, slider lines, beyond lists,
//                     above/below, direction, relation, file masks
//   board/attacks.h   attack-table upkeep and the small attack tests
//   board/movegen.h   staged generation, capture score, the two move pickers,
//                     plausibility, and GenerateLegalMoves (all legal moves of a ply)
//   board/makemove.h  do/undo board move, MakeMove/UnmakeMove, RestartPly, the
//                     piece-square table that make reads
//   board/keys.h      key tables Z1, Z2 and the key computations
//   board/perft.h     move-path counting over the search context
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/types.h"

struct GameHistoryEntry {
    uint8_t side;    // side to move in the position this entry describes
    uint16_t flags;  // its position flags
    Move move;       // the move that led to it (0 for the set-up position)
};

// The position the command interpreter sets up and plays moves on. The history
// and the repetition keys grow without a fixed limit.
struct EnginePosition {
    uint8_t board[kBoardBytes];
    int side;
    uint16_t flags;
    std::vector<GameHistoryEntry> history;  // history[current] is the present position
    size_t current;
    // Lock of every position since the reset, parallel to the history but led by
    // three zero words; back() is the newest.
    std::vector<uint32_t> repetitionKeys;
};

extern EnginePosition gamePosition;

// Board of the standard start position, side White, flags 960.
void SetStartPosition(uint8_t board[kBoardBytes], int& side, uint16_t& flags);

// Reads a FEN (fields joined by single blanks). Returns 1 and writes board, side
// and flags only when the text is a sound position: eight ranks of eight squares,
// one king a side, at most 16 pieces and 8 pawns a side with no more promoted
// pieces than missing pawns, no pawn on the first or last rank, the side not to
// move not in check. Otherwise returns 0 and leaves the outputs untouched.
// The en-passant field is taken when it names the square behind a pawn that can
// just have made a double step; move counters are not read.
int ParseFen(const char* text, uint8_t board[kBoardBytes], int& side, uint16_t& flags);

// Writes the position as FEN (board, side, castling, en passant, "0 1").
void PositionToFen(const uint8_t board[kBoardBytes], int side, uint16_t flags, char* out,
                   size_t size);

// Coordinate text ("e2e4", "e7e8q") against a board; no legality test. 0 when
// the text does not parse. The text is not changed.
Move ParseMove(const char* text, const uint8_t board[kBoardBytes], int side);

// "e2e4", "e7e8q", null move "0000"; out needs 6 bytes.
void MoveToText(Move move, char out[6]);

// Resets the game position's history to the given position alone.
void ResetHistory(const uint8_t board[kBoardBytes], int side, uint16_t flags);

// Plays a move on the game position (no legality test). Returns 0 only when the
// history cannot grow (memory exhausted); the position is then unchanged.
int PlayGameMove(Move move);

// Legal moves of the game position (uses a scratch context, not searchContext);
// returns the number written, at most capacity.
int GameLegalMoves(Move* out, int capacity);

// ParseMove against the game position, and 0 unless the move is legal there.
Move ParseLegalMove(const char* text);
