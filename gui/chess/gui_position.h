// The GUI's own chess rules (independent of the engine library).
//
// Headers of this library (include root gui/, e.g. #include "chess/gui_position.h"):
//   chess/chess_types.h     PieceCode values, 0x88 Square helpers, Colour, castling bits
//   chess/gui_move.h        GuiMove, EnPassantFlag, SameMove, NullMove
//   chess/gui_position.h    GuiPosition (board, make/unmake, legality, check, mate and
//                           stalemate tests, InsufficientMaterial, IsValidSetup,
//                           CastlingFromPlacement, PositionKey), LegalMoveFinder
//   chess/move_text.h       PieceLetters (English / local / German), SquareName, WriteSan,
//                           ReadMoveText, ReadCoordinateMove, CoordinateText, CheckMark,
//                           IsNullMoveText
//   chess/fen_text.h        ReadFen, WriteFen (8-bit and 16-bit forms)
//   chess/text_narrowing.h  NarrowText / WidenText (16-bit GUI strings <-> 8-bit chess text)
//   chess/move_list.h       LegalMoves (every legal move listed) and Perft
//   chess/chess_rules.h     includes all of the above
// Internal to the library: chess/geometry_tables.h (attack difference tables),
// chess/candidate_moves.h (candidate destinations shared by the move searches).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "chess/chess_types.h"
#include "chess/gui_move.h"

namespace velmora::chess {

class GuiPosition {
  public:
    // Every cell 0, no rights, White to move, empty stack.
    GuiPosition();

    // --- set-up ---------------------------------------------------------
    // Initial array, White to move, all castling rights, no en passant;
    // stores and returns PositionKey() in `key`.
    std::uint32_t SetStartPosition();
    // Empties the state stack, then SetStartPosition.
    void Reset();
    // Empties the 64 playing squares; side, state and stack stay as they are.
    void ClearBoard();

    PieceCode At(Square s) const { return OnBoard(s) ? squares[s] : Empty; }
    // Writes a playing square; off-board indices are ignored.
    void Put(Square s, PieceCode p) {
        if (OnBoard(s)) squares[s] = p;
    }
    Colour SideToMove() const { return whiteToMove ? White : Black; }
    Square EnPassantSquare() const { return static_cast<Square>(state & EnPassantMask); }
    std::uint32_t CastlingRights() const { return state & CastlingMask; }
    std::size_t MovesMade() const { return stateStack.size(); }

    // --- attack geometry -------------------------------------------------
    // The piece on `from` attacks `to` by its movement with a clear path (no
    // colour or occupancy test of `to`). False for off-board squares.
    bool CanReach(Square from, Square to) const;
    // Some piece of `colour` reaches `square`. False for an off-board square.
    bool IsAttacked(Colour colour, Square square) const;
    // First cell in ascending order holding that colour's king, or NoSquare.
    Square KingSquare(Colour colour) const;
    // The side to move's king is attacked (false when it has no king).
    bool InCheck() const;
    // The king of the side not to move is not attacked by the side to move
    // (false when that king is missing: such a position is not playable).
    bool LastMoveLegal() const;

    // --- moves ------------------------------------------------------------
    // Legality pre-test (geometry, occupancy, castling conditions; the own
    // king is not looked at). On success fills `move`; on failure leaves it.
    // A black pawn's promotion argument below 9 is raised by 8.
    bool TryMove(Square from, Square to, PieceCode promotion, GuiMove& move) const;
    // Plays a move that TryMove accepted for this position; no checks. A
    // null move (GuiMove::IsNull) passes: side flips, en passant lapses.
    void MakeMove(const GuiMove& move);
    // Takes back the move made last (null moves included).
    void UnmakeMove(const GuiMove& move);
    // TryMove with no promotion, then make, LastMoveLegal, unmake.
    bool IsLegalMove(Square from, Square to);
    // TryMove result made and tested: leaves the own king safe. Position unchanged.
    bool LeavesKingSafe(const GuiMove& move);
    // The side to move has at least one legal move.
    bool HasLegalMove();
    // Legal destinations of the piece on `square`, ascending; pawn moves to
    // the last rank are listed once (tested without a promotion piece).
    std::vector<Square> LegalTargets(Square square);

    // --- whole-position tests -----------------------------------------------
    // InCheck and no legal move / not in check and no legal move.
    bool IsMate();
    bool IsStalemate();
    // K v K, K+minor v K, K v K+minor.
    bool InsufficientMaterial() const;
    // One king each, at most 16 pieces a side, extra pieces covered by missing
    // pawns, no pawn on rank 1 or 8.
    bool IsValidSetup() const;
    // Sets state to 0, then grants each right whose king and rook stand on
    // their start squares.
    void CastlingFromPlacement();
    // 32-bit hash of placement, side to move and castling rights (the
    // en-passant square is not part of it).
    std::uint32_t PositionKey() const;

    // --- FEN move counters ---------------------------------------------------
    // Kept so that a FEN written after moves carries correct counters; they
    // are not part of the key and not used by any rule here.
    int HalfmoveClock() const { return halfmoveClock; }
    int FullmoveNumber() const { return fullmoveNumber; }
    void SetMoveCounters(int halfmoves, int fullmove);

    // Fields in the documented order; public so that the set-up dialog and
    // the FEN reader can fill them directly.
    std::array<PieceCode, BoardCells> squares{};
    std::uint8_t whiteToMove = 1;
    std::uint32_t state = 0;
    std::uint32_t key = 0;
    std::vector<std::uint32_t> stateStack;

  private:
    Square CapturedSquare(const GuiMove& move) const;
    bool CastlingAllowed(Square from, Square to) const;

    int halfmoveClock = 0;
    int fullmoveNumber = 1;
};

// Answers HasLegalMove and LegalTargets for one position by trying candidate
// destinations; owns nothing and lives on the stack for one question.
class LegalMoveFinder {
  public:
    explicit LegalMoveFinder(GuiPosition* position) : position_(position) {}
    virtual ~LegalMoveFinder() = default;

    bool HasLegalMove();
    std::vector<Square> LegalTargets(Square square);

  private:
    GuiPosition* position_;
};

}  // namespace velmora::chess
