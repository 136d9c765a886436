/*
 * Plays chess on a 0x88 board: it sets up positions, tests attacks, makes and unmakes moves, and
 * judges legality, mate and material. A move is checked in two stages. TryMove tests movement,
 * occupancy and castling and fills the move record, then LeavesKingSafe plays that record, looks
 * at the mover's king and takes it back. MakeMove saves rights, en-passant square and half-move
 * clock on stateStack and UnmakeMove pops them, so moves must be undone in reverse order with the
 * same records. The mate, stalemate and target searches rest on this cycle, which is why they need
 * a non-const position.
 */
#include "chess/gui_position.h"

#include <algorithm>

#include "chess/candidate_moves.h"
#include "chess/geometry_tables.h"

namespace velmora::chess {

namespace {

constexpr PieceCode StartRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};

// Stack entries carry the half-move clock above the 12 state bits so that
// unmaking restores it together with the castling rights and en passant.
constexpr int ClockShift = 16;
// The clock occupies the upper 16 bits of a 32-bit stack entry, so a larger value would lose bits
// when shifted.
constexpr int MaxHalfmoveClock = 0xFFFF;
constexpr std::size_t StackBlock = 100;

// Adds a file to the first cell of the back rank: White king side is 0 + 7 (h1), Black queen side
// is 112 + 0 (a8).
Square CastlingRookCorner(Colour c, bool kingSide) {
    return (c == White ? 0 : 112) + (kingSide ? 7 : 0);
}
Square CastlingRookTarget(Colour c, bool kingSide) {
    return (c == White ? 0 : 112) + (kingSide ? 5 : 3);
}

}  // namespace

GuiPosition::GuiPosition() = default;

// Leaves stateStack untouched. Reset clears it first, so that no entry from an earlier game can be
// popped into the new one.
std::uint32_t GuiPosition::SetStartPosition() {
    for (int s = 0; s < BoardCells; ++s) squares[s] = OnBoard(s) ? Empty : OffBoard;
    for (int f = 0; f < 8; ++f) {
        squares[MakeSquare(f, 0)] = StartRank[f];
        squares[MakeSquare(f, 1)] = WhitePawn;
        squares[MakeSquare(f, 6)] = BlackPawn;
        squares[MakeSquare(f, 7)] = StartRank[f] | BlackBit;
    }
    whiteToMove = 1;
    state = WhiteShortCastle | WhiteLongCastle | BlackShortCastle | BlackLongCastle;
    halfmoveClock = 0;
    fullmoveNumber = 1;
    // MakeMove and UnmakeMove do not update this field; after moves, PositionKey() has to be
    // called again for a current value.
    key = PositionKey();
    return key;
}

void GuiPosition::Reset() {
    stateStack.clear();
    SetStartPosition();
}

void GuiPosition::ClearBoard() {
    for (int s = 0; s < BoardCells; ++s)
        if (OnBoard(s)) squares[s] = Empty;
}

// The upper clamp keeps the clock within its share of a stack entry; full-move numbers start at 1.
void GuiPosition::SetMoveCounters(int halfmoves, int fullmove) {
    halfmoveClock = std::clamp(halfmoves, 0, MaxHalfmoveClock);
    fullmoveNumber = std::max(fullmove, 1);
}

bool GuiPosition::CanReach(Square from, Square to) const {
    if (!OnBoard(from) || !OnBoard(to) || from == to) return false;
    const PieceCode p = squares[from];
    if (p == Empty) return false;
    // The offset makes the index non-negative: h8 (119) to a1 (0) gives 0, and a1 to h8 gives 238.
    const int entry = to - from + 119;
    if ((geometry::PieceKindMask[p & 15] & geometry::Geometry.attackMask[entry]) == 0) return false;
    // From a1 (0) to d4 (51) the step is 17, so cells 17 and 34 must be empty. A knight's step is
    // its whole difference, so the loop ends at once and nothing can block it.
    const int step = geometry::Geometry.step[entry];
    for (Square s = from + step; s != to; s += step)
        if (squares[s] != Empty) return false;
    return true;
}

// Looks outward from the square for each kind of attacker instead of asking
// every piece on the board; reading games spends most of its time here.
bool GuiPosition::IsAttacked(Colour colour, Square square) const {
    if (!OnBoard(square)) return false;
    const auto holds = [&](int s, PieceCode kind) {
        return OnBoard(s) && squares[s] == (kind | colour);
    };
    // For a white attack on e4 (52) the pawn cells are 52 - 15 = 37 (f3) and 52 - 17 = 35 (d3).
    const int pawnFrom = colour == White ? -1 : 1;  // attacking pawns stand behind
    if (holds(square + pawnFrom * 15, Pawn) || holds(square + pawnFrom * 17, Pawn)) return true;
    for (int d : geometry::KnightSteps)
        if (holds(square + d, Knight)) return true;
    for (int d : geometry::KingSteps)
        if (holds(square + d, King)) return true;
    const auto slider = [&](const int(&steps)[4], PieceCode kind) {
        for (int d : steps) {
            // The walk stops at the first occupied cell or off the board, so only the nearest
            // piece in each direction can count as the attacker.
            Square s = square + d;
            while (OnBoard(s) && squares[s] == Empty) s += d;
            if (holds(s, kind) || holds(s, Queen)) return true;
        }
        return false;
    };
    return slider(geometry::RookSteps, Rook) || slider(geometry::BishopSteps, Bishop);
}

Square GuiPosition::KingSquare(Colour colour) const {
    // A king usually stands near its own back rank, so search from there.
    const PieceCode king = King | colour;
    // With several kings of one colour, White gets the one on its lowest rank and Black the one on
    // the highest, files a to h within a rank.
    for (int r = 0; r < 8; ++r) {
        const int rank = colour == White ? r : 7 - r;
        for (int f = 0; f < 8; ++f)
            if (squares[MakeSquare(f, rank)] == king) return MakeSquare(f, rank);
    }
    return NoSquare;
}

bool GuiPosition::InCheck() const {
    const Square k = KingSquare(SideToMove());
    return k != NoSquare && IsAttacked(Opponent(SideToMove()), k);
}

// MakeMove has already flipped the side, so the player who just moved is the opponent of the side
// to move.
bool GuiPosition::LastMoveLegal() const {
    const Square k = KingSquare(Opponent(SideToMove()));
    return k != NoSquare && !IsAttacked(SideToMove(), k);
}

bool GuiPosition::CastlingAllowed(Square from, Square to) const {
    const Colour us = SideToMove();
    const Colour them = Opponent(us);
    const Square home = us == White ? E1 : E8;
    if (from != home || (to != home + 2 && to != home - 2)) return false;
    const bool kingSide = to > from;
    const std::uint32_t right = us == White ? (kingSide ? WhiteShortCastle : WhiteLongCastle)
                                            : (kingSide ? BlackShortCastle : BlackLongCastle);
    if ((state & right) == 0) return false;
    // The rights are kept only while the rook stands in its corner; checking
    // it anyway keeps a hand-edited position from conjuring a rook.
    if (squares[CastlingRookCorner(us, kingSide)] != (Rook | us)) return false;
    if (kingSide) {
        if (squares[home + 1] != Empty || squares[home + 2] != Empty) return false;
    } else {
        // The b-file square must be empty for the rook to pass, but it may be attacked: the loop
        // below does not look at it.
        if (squares[home - 1] != Empty || squares[home - 2] != Empty || squares[home - 3] != Empty)
            return false;
    }
    const int dir = kingSide ? 1 : -1;
    // Tests the king's start, crossing and target squares, for White's short castling cells 4, 5
    // and 6. Castling out of, through or into check is therefore refused here.
    for (int i = 0; i <= 2; ++i)
        if (IsAttacked(them, home + i * dir)) return false;
    return true;
}

Square GuiPosition::CapturedSquare(const GuiMove& move) const {
    if (!move.IsEnPassant()) return move.to;
    return IsBlackPiece(move.piece) ? move.to + 16 : move.to - 16;
}

// Works on locals and writes `move` only after the last test, so a refused attempt leaves the
// caller's record intact. Whether the own king ends up attacked is left to LeavesKingSafe.
bool GuiPosition::TryMove(Square from, Square to, PieceCode promotion, GuiMove& move) const {
    if (!OnBoard(from) || !OnBoard(to) || from == to) return false;
    const PieceCode p = squares[from];
    if (p == Empty || ColourOf(p) != SideToMove()) return false;
    const PieceCode target = squares[to];
    const bool white = SideToMove() == White;

    bool legal = false;
    std::uint8_t flags = 0;
    PieceCode promo = 0;
    Square capturedAt = to;

    // If castling is not allowed, the king falls through to the ordinary tests below, where
    // CanReach limits it to one step.
    if (KindOf(p) == King && CastlingAllowed(from, to)) legal = true;
    if (IsPawnCode(p)) {
        // Square 0 stands for "no en-passant square", so it must never match.
        const Square ep = EnPassantSquare();
        if (ep != 0 && to == ep && target == Empty && CanReach(from, to)) {
            legal = true;
            flags = EnPassantFlag;
            capturedAt = white ? to - 16 : to + 16;
        }
        // Black Queen given as 7 becomes 15. The rank is not checked here, so callers must see to
        // it that only a pawn reaching the last rank carries a promotion.
        if (promotion != 0) promo = (!white && promotion < 9) ? promotion + 8 : promotion;
    }
    if (!legal) {
        if (target != Empty) {
            // CanReach knows only the diagonal steps of a pawn, so a pawn can capture this way but
            // never straight ahead.
            legal = ColourOf(target) != ColourOf(p) && CanReach(from, to);
        } else if (IsPawnCode(p)) {
            const int forward = white ? 16 : -16;
            const int homeRank = white ? 1 : 6;
            legal = to == from + forward || (RankOf(from) == homeRank && to == from + 2 * forward &&
                                             squares[from + forward] == Empty);
        } else {
            legal = CanReach(from, to);
        }
    }
    if (!legal) return false;

    move.from = static_cast<std::int8_t>(from);
    move.to = static_cast<std::int8_t>(to);
    move.flags = flags;
    move.promotion = promo;
    move.piece = p;
    // For en passant this is the passed pawn, not the empty target: a white pawn going from e5
    // (68) to d6 (83) removes the pawn on 67 (d5).
    move.captured = squares[capturedAt];
    return true;
}

void GuiPosition::MakeMove(const GuiMove& move) {
    if (stateStack.size() == stateStack.capacity())
        stateStack.reserve(stateStack.capacity() + StackBlock);
    // Must come before any change to state or the clock, since UnmakeMove restores exactly this
    // entry. Null moves push one too, which keeps stack and moves in step.
    stateStack.push_back(state | (static_cast<std::uint32_t>(halfmoveClock) << ClockShift));

    if (move.IsNull()) {
        state &= ~EnPassantMask;
        if (halfmoveClock < MaxHalfmoveClock) ++halfmoveClock;
        if (!whiteToMove) ++fullmoveNumber;
        whiteToMove = !whiteToMove;
        return;
    }

    const Square from = move.from, to = move.to;
    const Colour mover = ColourOf(move.piece);
    squares[from] = Empty;
    squares[to] = move.promotion != 0 ? move.promotion : move.piece;
    if (move.IsEnPassant()) squares[CapturedSquare(move)] = Empty;
    if (move.IsCastling()) {
        const bool kingSide = to > from;
        // The king has been placed already; the rook follows from its corner to the square the
        // king crossed, such as h1 to f1.
        squares[CastlingRookTarget(mover, kingSide)] = squares[CastlingRookCorner(mover, kingSide)];
        squares[CastlingRookCorner(mover, kingSide)] = Empty;
    }

    state &= ~EnPassantMask;
    if (move.IsDoublePawnStep()) {
        // The square is recorded only if an enemy pawn stands beside the arriving pawn: after
        // e2-e4 (20 to 52), a black pawn on d4 or f4 makes it 36 (e3). Whether that capture would
        // expose Black's king is not tested here.
        const PieceCode theirPawn = Pawn | Opponent(mover);
        const bool leftPawn = FileOf(to) != 0 && squares[to - 1] == theirPawn;
        const bool rightPawn = FileOf(to) != 7 && squares[to + 1] == theirPawn;
        if (leftPawn || rightPawn)
            state |= static_cast<std::uint32_t>(mover == White ? to - 16 : to + 16);
    }

    if (from == E1) state &= ~(WhiteShortCastle | WhiteLongCastle);
    // The target is tested as well because capturing a rook in its corner ends that right too. A
    // rook going from h1 to h8 clears both short castling rights.
    if (from == A1 || to == A1) state &= ~WhiteLongCastle;
    if (from == H1 || to == H1) state &= ~WhiteShortCastle;
    if (from == E8) state &= ~(BlackShortCastle | BlackLongCastle);
    if (from == A8 || to == A8) state &= ~BlackLongCastle;
    if (from == H8 || to == H8) state &= ~BlackShortCastle;

    if (IsPawnCode(move.piece) || move.captured != Empty)
        halfmoveClock = 0;
    else if (halfmoveClock < MaxHalfmoveClock)
        ++halfmoveClock;
    if (mover == Black) ++fullmoveNumber;
    whiteToMove = !whiteToMove;
}

void GuiPosition::UnmakeMove(const GuiMove& move) {
    const Square from = move.from, to = move.to;
    // The mover of a null move is the side that is not to move now.
    const Colour mover = move.IsNull() ? Opponent(SideToMove()) : ColourOf(move.piece);
    if (!move.IsNull()) {
        squares[from] = move.piece;
        // Emptied before the captured piece returns, because for an ordinary capture both are the
        // same cell. Putting move.piece back on `from` also turns a promoted piece into a pawn
        // again.
        squares[to] = Empty;
        if (move.captured != Empty) squares[CapturedSquare(move)] = move.captured;
    }
    if (move.IsCastling()) {
        const bool kingSide = to > from;
        squares[CastlingRookCorner(mover, kingSide)] = squares[CastlingRookTarget(mover, kingSide)];
        squares[CastlingRookTarget(mover, kingSide)] = Empty;
    }
    // With an empty stack the board, side and move number are still taken back, but state and
    // clock keep their present values.
    if (!stateStack.empty()) {
        const std::uint32_t saved = stateStack.back();
        stateStack.pop_back();
        state = saved & ((1u << ClockShift) - 1);
        halfmoveClock = static_cast<int>(saved >> ClockShift);
    }
    if (mover == Black && fullmoveNumber > 1) --fullmoveNumber;
    whiteToMove = !whiteToMove;
}

bool GuiPosition::LeavesKingSafe(const GuiMove& move) {
    MakeMove(move);
    const bool safe = LastMoveLegal();
    UnmakeMove(move);
    return safe;
}

// Testing without a promotion piece is enough: the pawn occupies the same square whatever it
// becomes, so the safety of its own king is the same.
bool GuiPosition::IsLegalMove(Square from, Square to) {
    GuiMove move;
    return TryMove(from, to, 0, move) && LeavesKingSafe(move);
}

bool GuiPosition::HasLegalMove() {
    return LegalMoveFinder(this).HasLegalMove();
}

std::vector<Square> GuiPosition::LegalTargets(Square square) {
    return LegalMoveFinder(this).LegalTargets(square);
}

// HasLegalMove is the costly part and runs only when the king is in check.
bool GuiPosition::IsMate() {
    return InCheck() && !HasLegalMove();
}

bool GuiPosition::IsStalemate() {
    return !InCheck() && !HasLegalMove();
}

bool GuiPosition::InsufficientMaterial() const {
    int total[2] = {0, 0}, minors[2] = {0, 0};
    for (Square s = 0; s < BoardCells; ++s) {
        if (!OnBoard(s) || squares[s] == Empty) continue;
        const int side = IsBlackPiece(squares[s]) ? 1 : 0;
        ++total[side];
        if (KindOf(squares[s]) == Knight || KindOf(squares[s]) == Bishop) ++minors[side];
    }
    // The totals include the kings, so 1 means a bare king and 2 with one minor means king and
    // minor piece. A minor on each side does not count as insufficient.
    if (total[0] == 1 && total[1] == 1) return true;
    for (int side = 0; side < 2; ++side)
        if (total[side] == 2 && minors[side] == 1 && total[1 - side] == 1) return true;
    return false;
}

bool GuiPosition::IsValidSetup() const {
    int count[16] = {};
    int total[2] = {0, 0};
    for (Square s = 0; s < BoardCells; ++s) {
        if (!OnBoard(s) || squares[s] == Empty) continue;
        const PieceCode p = squares[s];
        // Must precede the counting, since the code is used as an index into count[16]. Kinds 0
        // and 4 belong to no piece.
        if (p < 0 || p > 15 || KindOf(p) == 0 || KindOf(p) == 4) return false;
        ++count[p];
        ++total[IsBlackPiece(p) ? 1 : 0];
        if (KindOf(p) == Pawn && (RankOf(s) == 0 || RankOf(s) == 7)) return false;
    }
    for (Colour c : {White, Black}) {
        if (count[King | c] != 1) return false;
        if (total[c == White ? 0 : 1] > 16) return false;
        const auto extra = [&](PieceCode kind, int allowed) {
            return std::max(0, count[kind | c] - allowed);
        };
        // Each piece beyond the initial set must be paid for by a missing pawn. Two queens and
        // three knights make 2, which passes with six pawns (8 - 6 = 2) but not with seven.
        const int promoted = extra(Queen, 1) + extra(Knight, 2) + extra(Bishop, 2) + extra(Rook, 2);
        if (promoted > 8 - count[Pawn | c]) return false;
    }
    return true;
}

// Overwrites the whole state, so an en-passant square set earlier is lost and has to be set again
// afterwards.
void GuiPosition::CastlingFromPlacement() {
    state = 0;
    if (squares[E1] == WhiteKing) {
        if (squares[A1] == WhiteRook) state |= WhiteLongCastle;
        if (squares[H1] == WhiteRook) state |= WhiteShortCastle;
    }
    if (squares[E8] == BlackKing) {
        if (squares[A8] == BlackRook) state |= BlackLongCastle;
        if (squares[H8] == BlackRook) state |= BlackShortCastle;
    }
}

bool LegalMoveFinder::HasLegalMove() {
    GuiPosition& pos = *position_;
    return detail::ForEachCandidate(
        pos, [&](Square from, Square to) { return pos.IsLegalMove(from, to); });
}

// Tries the 64 squares in ascending order through IsLegalMove. A piece of the side not to move
// gets an empty list, because TryMove refuses it.
std::vector<Square> LegalMoveFinder::LegalTargets(Square square) {
    std::vector<Square> targets;
    GuiPosition& pos = *position_;
    if (!OnBoard(square) || pos.squares[square] == Empty) return targets;
    const Colour mover = ColourOf(pos.squares[square]);
    for (Square to = 0; to < BoardCells; ++to) {
        if (!OnBoard(to)) continue;
        const PieceCode q = pos.squares[to];
        if (q != Empty && ColourOf(q) == mover) continue;
        if (pos.IsLegalMove(square, to)) targets.push_back(to);
    }
    return targets;
}

}  // namespace velmora::chess
