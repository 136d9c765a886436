/*
 * Reads a position from FEN text and writes one back. ReadFen resets the position and moves a
 * cursor over the fields from left to right; placement and side to move are required, the rest is
 * optional. The order matters, because castling rights and the en-passant target are accepted only
 * if they fit the pieces and the side already read. After a false result the position may be half
 * filled and must not be used. WriteFen leaves its position unchanged.
 */
#include "chess/fen_text.h"

#include <string>

#include "chess/text_narrowing.h"

namespace velmora::chess {

namespace {

// FEN letters by PieceCode; '0', 'X' and 'x' fill codes that never occur.
constexpr std::string_view FenLetters = "0KPNXBRQxkpnxbrq";

// A letter's place in the string is its piece code: 'N' is at 3 and 'n' at 11, which is 3 with
// BlackBit. The fillers are refused first because find would return a code for them.
PieceCode PieceFromFenLetter(char c) {
    if (c == '0' || c == 'X' || c == 'x') return Empty;
    const auto at = FenLetters.find(c);
    return at == std::string_view::npos ? Empty : static_cast<PieceCode>(at);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Walks over the text without copying it, so the text must outlive the cursor. Peek gives '\0' at
// the end, and Token stops in front of the next blank and may be empty.
class FenCursor {
  public:
    explicit FenCursor(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    void Advance() { ++pos_; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
    }
    std::string_view Token() {
        const std::size_t start = pos_;
        while (!AtEnd() && !IsBlank(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Goes from rank 8 down to rank 1 and stores only the pieces, so the board must be empty
// beforehand. In "4k3/" the 4 moves to file 4, the king lands on e8 (116) and the 3 completes the
// rank.
bool ReadPlacement(GuiPosition& position, FenCursor& in) {
    for (int rank = 7; rank >= 0; --rank) {
        int file = 0;
        while (file < 8) {
            const char c = in.Peek();
            if (in.AtEnd()) return false;
            if (c == '/' || IsBlank(c)) break;  // rank ends early, the rest stays empty
            if (c >= '0' && c <= '9') {
                file += c - '0';
            } else {
                const PieceCode p = PieceFromFenLetter(c);
                if (p == Empty) return false;
                position.squares[MakeSquare(file, rank)] = p;
                ++file;
            }
            in.Advance();
        }
        // Every rank, the last one included, must be followed by a slash or a blank. A ninth piece
        // in a rank fails here, and so does a text that ends right after the placement.
        if (in.Peek() != '/' && !IsBlank(in.Peek())) return false;
        in.Advance();
    }
    return true;
}

// Returns false when reading stopped at a character that belongs to no
// castling field; the rights read so far are kept.
bool ReadCastling(GuiPosition& position, std::string_view field) {
    std::uint32_t rights = 0;
    bool clean = true;
    for (char c : field) {
        if (c == '-') continue;
        // A right counts only with king and rook on their home squares. Without a rook on h1,
        // "KQkq" loses its K and the other letters are still judged one by one.
        if (c == 'K' && position.squares[E1] == WhiteKing && position.squares[H1] == WhiteRook)
            rights |= WhiteShortCastle;
        else if (c == 'Q' && position.squares[E1] == WhiteKing && position.squares[A1] == WhiteRook)
            rights |= WhiteLongCastle;
        else if (c == 'k' && position.squares[E8] == BlackKing && position.squares[H8] == BlackRook)
            rights |= BlackShortCastle;
        else if (c == 'q' && position.squares[E8] == BlackKing && position.squares[A8] == BlackRook)
            rights |= BlackLongCastle;
        else if (c != 'K' && c != 'Q' && c != 'k' && c != 'q') {
            clean = false;
            break;
        }
    }
    position.state |= rights;
    return clean;
}

Square ParseSquare(std::string_view name) {
    // "e3" becomes file 4, rank 2, square 36; "-" is too short and gives NoSquare.
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
        return NoSquare;
    return MakeSquare(name[0] - 'a', name[1] - '1');
}

// Taken only when the field fits the placement: a pawn of the side not to
// move has just passed over the square, and (as after a move on the board)
// a pawn of the side to move stands beside it ready to capture.
void ReadEnPassant(GuiPosition& position, std::string_view field) {
    const Square target = ParseSquare(field);
    if (target == NoSquare) return;
    const bool white = position.whiteToMove != 0;
    // The target lies on rank 6 with White to move and on rank 3 with Black to move. It is
    // therefore never a1, whose index 0 stands for no target.
    if (RankOf(target) != (white ? 5 : 2)) return;
    const int back = white ? -16 : 16;  // towards the pawn that moved
    const Square pawnAt = target + back;
    const PieceCode theirPawn = white ? BlackPawn : WhitePawn;
    const PieceCode ourPawn = white ? WhitePawn : BlackPawn;
    // After e2-e4 the target is e3 (36): the white pawn must be on e4 (52), and both e3 and e2
    // (20) must be empty.
    if (position.squares[pawnAt] != theirPawn || position.squares[target] != Empty ||
        position.squares[target - back] != Empty)
        return;
    // The file tests keep the neighbour lookup from leaving the board at the a- and h-files.
    const bool left = FileOf(pawnAt) != 0 && position.squares[pawnAt - 1] == ourPawn;
    const bool right = FileOf(pawnAt) != 7 && position.squares[pawnAt + 1] == ourPawn;
    if (left || right) position.state |= static_cast<std::uint32_t>(target);
}

bool ReadCounter(std::string_view field, int& value) {
    // Six digits give at most 999999, so the sum cannot overflow an int. The value is written only
    // on success, and a failure leaves the caller's default.
    if (field.empty() || field.size() > 6) return false;
    int v = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// A stored target only promises a pawn beside the one that moved. Here the capture is tried from
// both sides, since it may expose the own king.
bool LegalEnPassantExists(const GuiPosition& position) {
    const Square target = position.EnPassantSquare();
    if (target == 0) return false;
    // A scratch copy without the move history: WriteFen may run on the engine
    // worker thread, so the caller's position is never modified.
    GuiPosition scratch;
    scratch.squares = position.squares;
    scratch.whiteToMove = position.whiteToMove;
    scratch.state = position.state;
    const Square pawnAt = position.whiteToMove ? target - 16 : target + 16;
    for (int side : {-1, 1}) {
        const Square from = pawnAt + side;
        if (!OnBoard(from) || RankOf(from) != RankOf(pawnAt)) continue;
        GuiMove move;
        // The king test runs only on a move that TryMove accepted and filled in.
        if (scratch.TryMove(from, target, 0, move) && move.IsEnPassant() &&
            scratch.LeavesKingSafe(move))
            return true;
    }
    return false;
}

}  // namespace

bool ReadFen(GuiPosition& position, std::string_view text) {
    // Everything is reset first: the placement skips empty squares, and the castling and
    // en-passant readers only add bits to the state.
    position.ClearBoard();
    position.state = 0;
    position.stateStack.clear();
    position.SetMoveCounters(0, 1);

    FenCursor in(text);
    in.SkipBlanks();
    if (!ReadPlacement(position, in)) return false;
    in.SkipBlanks();
    const char side = in.Peek();
    if (side != 'w' && side != 'b') return false;
    in.Advance();
    position.whiteToMove = side == 'w' ? 1 : 0;
    if (!in.AtEnd() && !IsBlank(in.Peek())) return false;  // "white" is no side

    // A missing king must be refused before anything asks whether a king is attacked.
    if (!position.IsValidSetup()) return false;

    in.SkipBlanks();
    // A missing castling field, or one with a foreign character, ends the optional part; the
    // en-passant field is then ignored and the counters stay at 0 and 1.
    if (!in.AtEnd() && ReadCastling(position, in.Token())) {
        in.SkipBlanks();
        if (!in.AtEnd()) {
            ReadEnPassant(position, in.Token());
            int halfmoves = 0, fullmove = 1;
            in.SkipBlanks();
            const bool haveClock = ReadCounter(in.Token(), halfmoves);
            in.SkipBlanks();
            // The move number is read only after a valid clock; without one the counters are 0 and
            // 1 whatever follows.
            if (haveClock && !ReadCounter(in.Token(), fullmove)) fullmove = 1;
            position.SetMoveCounters(haveClock ? halfmoves : 0, fullmove);
        }
    }
    // Asked last, when board, side and state are set, and only for a setup that IsValidSetup
    // accepted.
    return position.LastMoveLegal();
}

bool ReadFen(GuiPosition& position, std::u16string_view text) {
    return ReadFen(position, NarrowText(text));
}

std::string WriteFen(const GuiPosition& position) {
    std::string fen;
    fen.reserve(90);
    for (int rank = 7; rank >= 0; --rank) {
        // Counts a run of empty squares, written before the next piece or at the end of the rank:
        // a lone king on e8 gives "4k3". A run is at most 8, so one digit is enough.
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const PieceCode p = position.squares[MakeSquare(file, rank)];
            if (p == Empty) {
                ++empty;
                continue;
            }
            if (empty) fen.push_back(static_cast<char>('0' + empty));
            empty = 0;
            // The mask keeps the index within the 16 letters.
            fen.push_back(FenLetters[static_cast<std::size_t>(p) & 15]);
        }
        if (empty) fen.push_back(static_cast<char>('0' + empty));
        if (rank) fen.push_back('/');
    }
    fen += position.whiteToMove ? " w " : " b ";
    const std::size_t castlingStart = fen.size();
    if (position.state & WhiteShortCastle) fen.push_back('K');
    if (position.state & WhiteLongCastle) fen.push_back('Q');
    if (position.state & BlackShortCastle) fen.push_back('k');
    if (position.state & BlackLongCastle) fen.push_back('q');
    // An unchanged length means that no right was written, and the field must not be empty.
    if (fen.size() == castlingStart) fen.push_back('-');
    fen.push_back(' ');
    // The target is written only if it can really be captured, so a FEN that is read and written
    // again may come back with '-' in this field.
    if (LegalEnPassantExists(position)) {
        const Square ep = position.EnPassantSquare();
        fen.push_back(static_cast<char>('a' + FileOf(ep)));
        fen.push_back(static_cast<char>('1' + RankOf(ep)));
    } else {
        fen.push_back('-');
    }
    fen += ' ' + std::to_string(position.HalfmoveClock()) + ' ' +
           std::to_string(position.FullmoveNumber());
    return fen;
}

std::u16string WriteFenWide(const GuiPosition& position) {
    return WidenText(WriteFen(position));
}

}  // namespace velmora::chess
