/*
 * Converts positions and moves between text and the engine's board array, and keeps the game being
 * played in gamePosition. The parsers work on the board they are given, while PlayGameMove,
 * GameLegalMoves and ParseLegalMove use the shared game. ResetHistory has to run once a new
 * position is stored there, because PlayGameMove refuses an empty history. ParseLegalMove lets
 * ParseMove build a move word and then looks it up among the generated legal moves; PlayGameMove
 * itself tests no legality.
 */
#include "board/position.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "board/attacks.h"
#include "board/context.h"
#include "board/keys.h"
#include "board/movegen.h"

EnginePosition gamePosition;

namespace {

constexpr size_t kHistoryGrowth = 200;

// Returns 0 for any other character, including the terminating zero, which is how ParseFen stops
// at the end of a short text.
int PieceFromLetter(char ch) {
    switch (ch) {
        case 'K':
            return kWhiteKing;
        case 'P':
            return kWhitePawn;
        case 'N':
            return kWhiteKnight;
        case 'B':
            return kWhiteBishop;
        case 'R':
            return kWhiteRook;
        case 'Q':
            return kWhiteQueen;
        case 'k':
            return kBlackKing;
        case 'p':
            return kBlackPawn;
        case 'n':
            return kBlackKnight;
        case 'b':
            return kBlackBishop;
        case 'r':
            return kBlackRook;
        case 'q':
            return kBlackQueen;
        default:
            return 0;
    }
}

char Lower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// 1..64 from a file letter and a rank digit, 0 when not on the board.
Square SquareFromText(char file, char rank) {
    file = Lower(file);
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return 0;
    // Squares run along the ranks from a1 = 1 to h8 = 64, so one rank up is +8; e4 is 3 * 8 + 5 =
    // 29.
    return SquareAt(file - 'a' + 1, rank - '0');
}

bool SideAttacks(const uint8_t board[kBoardBytes], int side, Square target) {
    for (Square s = 1; s <= 64; ++s) {
        int p = board[s];
        if (p && ColourOf(p) == side && PieceAttacksSquare(board, p, s, target)) return true;
    }
    return false;
}

// The material and placement rules that every reachable position meets and
// that the fixed-size piece and type lists rely on.
bool IsSoundPosition(const uint8_t board[kBoardBytes], int side) {
    int count[16] = {};
    Square king[2] = {0, 0};
    for (Square s = 1; s <= 64; ++s) {
        int p = board[s];
        if (!p) continue;
        ++count[p];
        if (KindOf(p) == kKing) king[ColourOf(p)] = s;
        if (KindOf(p) == kPawn && (s <= 8 || s > 56)) return false;
    }
    for (int colour = 0; colour < 2; ++colour) {
        const int base = colour * kBlackBit;
        if (count[base + kKing] != 1) return false;
        int pieces = 0;
        for (int kind = 1; kind < 8; ++kind) pieces += count[base + kind];
        if (pieces > 16) return false;
        // Pieces beyond the original set must have come from pawns. Three queens are two extra, so
        // with seven pawns the sum is 9 and the position is refused; two queens with seven pawns
        // give 8 and pass.
        auto extra = [&](int kind, int original) {
            int n = count[base + kind] - original;
            return n > 0 ? n : 0;
        };
        int promoted = extra(kKnight, 2) + extra(kBishop, 2) + extra(kRook, 2) + extra(kQueen, 1);
        if (count[base + kPawn] + promoted > 8) return false;
    }
    // The side that has just moved cannot have left its king attacked.
    return !SideAttacks(board, side, king[side ^ 1]);
}

// The context is allocated on the first call and then reused. Without memory the pointer is null,
// which callers have to test.
SearchContext* ScratchContext() {
    static std::unique_ptr<SearchContext> scratch(new (std::nothrow) SearchContext);
    return scratch.get();
}

}  // namespace

void SetStartPosition(uint8_t board[kBoardBytes], int& side, uint16_t& flags) {
    static constexpr uint8_t kBackRank[8] = {kWhiteRook, kWhiteKnight, kWhiteBishop, kWhiteQueen,
                                             kWhiteKing, kWhiteBishop, kWhiteKnight, kWhiteRook};
    std::memset(board, 0, kBoardBytes);
    board[0] = kOffBoard;
    for (int file = 1; file <= 8; ++file) {
        board[SquareAt(file, 1)] = kBackRank[file - 1];
        board[SquareAt(file, 2)] = kWhitePawn;
        board[SquareAt(file, 7)] = kBlackPawn;
        board[SquareAt(file, 8)] = static_cast<uint8_t>(kBackRank[file - 1] + kBlackBit);
    }
    side = kWhite;
    flags = static_cast<uint16_t>(kAllCastling);
}

// Returns 1 on success and 0 on failure. The position is built in local variables and copied out
// only at the end, so a refused text leaves the caller's board, side and flags unchanged.
// Everything after the side letter is optional.
int ParseFen(const char* text, uint8_t board[kBoardBytes], int& side, uint16_t& flags) {
    if (!text) return 0;
    uint8_t b[kBoardBytes] = {};
    b[0] = kOffBoard;
    uint32_t fl = 0;
    const char* c = text;
    for (int rank = 8; rank >= 1; --rank) {
        int file = 1;
        while (file <= 8) {
            const char ch = *c;
            if (ch >= '1' && ch <= '8') {
                file += ch - '0';
                // A full rank leaves file at 9: "8" gives 1 + 8 = 9, while "p8" reaches 10 and is
                // refused.
                if (file > 9) return 0;  // the run of empty squares leaves the rank
                ++c;
            } else if (ch == '/' || ch == ' ') {
                // A separator may come early; the rest of the rank then stays empty.
                break;
            } else if (int p = PieceFromLetter(ch)) {
                b[SquareAt(file, rank)] = static_cast<uint8_t>(p);
                ++file;
                ++c;
            } else {
                return 0;
            }
        }
        // Each rank needs a separator after it, and the one after rank 1 is the space before the
        // side letter.
        if (*c != '/' && *c != ' ') return 0;
        ++c;
    }
    int sd;
    if (*c == 'w')
        sd = kWhite;
    else if (*c == 'b')
        sd = kBlack;
    else
        return 0;
    ++c;
    if (!IsSoundPosition(b, sd)) return 0;

    if (*c == ' ') {
        ++c;
        bool fieldEnded = false;
        if (*c == '-') {
            ++c;
        } else {
            for (; *c && *c != ' '; ++c) {
                const char ch = *c;
                // A right is granted only with king and rook on their home squares; otherwise the
                // letter is skipped without refusing the text. PlayGameMove relies on this when it
                // moves the castling rook.
                if (ch == 'K' && b[kE1] == kWhiteKing && b[kH1] == kWhiteRook)
                    fl |= kWhiteShort;
                else if (ch == 'Q' && b[kE1] == kWhiteKing && b[kA1] == kWhiteRook)
                    fl |= kWhiteLong;
                else if (ch == 'k' && b[kE8] == kBlackKing && b[kH8] == kBlackRook)
                    fl |= kBlackShort;
                else if (ch == 'q' && b[kE8] == kBlackKing && b[kA8] == kBlackRook)
                    fl |= kBlackLong;
                else if (ch != 'K' && ch != 'Q' && ch != 'k' && ch != 'q') {
                    // An unknown character ends the castling field and also prevents the
                    // en-passant field from being read.
                    fieldEnded = true;
                    break;
                }
            }
        }
        // En passant: only a square behind a pawn that can just have double-stepped.
        if (!fieldEnded && *c == ' ') {
            // Testing c[1] first keeps c[2] from being read beyond the terminating zero.
            Square ep = c[1] ? SquareFromText(c[1], c[2]) : 0;
            if (ep) {
                const bool white = sd == kWhite;
                // With White to move and e6 (45) given, the black pawn must stand on e5 (37), and
                // both e6 and its origin e7 (53) must be empty. Whether a white pawn can capture
                // there is not tested.
                const Square pawnOn = white ? ep - 8 : ep + 8;
                const Square origin = white ? ep + 8 : ep - 8;
                if (RankOf(ep) == (white ? 6 : 3) &&
                    b[pawnOn] == (white ? kBlackPawn : kWhitePawn) && !b[ep] && !b[origin])
                    fl |= static_cast<uint32_t>(ep);
            }
        }
    }

    std::memcpy(board, b, kBoardBytes);
    side = sd;
    flags = static_cast<uint16_t>(fl);
    return 1;
}

void PositionToFen(const uint8_t board[kBoardBytes], int side, uint16_t flags, char* out,
                   size_t size) {
    // Indexed by piece code, with each black piece eight places after its white counterpart, so
    // the order of the letters must follow the codes.
    static constexpr char kFenLetters[] = " KPNXBRQ kpnxbrq";
    // The longest text takes 82 bytes: 64 squares, 7 slashes, 3 for the side and its spaces, 4
    // castling letters, a space, 2 for en passant and the zero.
    char text[100];
    size_t n = 0;
    for (int rank = 8; rank >= 1; --rank) {
        int empty = 0;
        for (int file = 1; file <= 8; ++file) {
            int p = board[SquareAt(file, rank)];
            if (!p) {
                ++empty;
                continue;
            }
            if (empty) text[n++] = static_cast<char>('0' + empty);
            empty = 0;
            text[n++] = kFenLetters[p & 15];
        }
        if (empty) text[n++] = static_cast<char>('0' + empty);
        if (rank > 1) text[n++] = '/';
    }
    text[n++] = ' ';
    text[n++] = side == kWhite ? 'w' : 'b';
    text[n++] = ' ';
    const size_t castleStart = n;
    if (flags & kWhiteShort) text[n++] = 'K';
    if (flags & kWhiteLong) text[n++] = 'Q';
    if (flags & kBlackShort) text[n++] = 'k';
    if (flags & kBlackLong) text[n++] = 'q';
    if (n == castleStart) text[n++] = '-';
    text[n++] = ' ';
    const Square ep = EnPassantSquare(flags);
    if (ep) {
        text[n++] = kSquareNames[ep][0];
        text[n++] = kSquareNames[ep][1];
    } else {
        text[n++] = '-';
    }
    text[n] = '\0';
    // The flags hold no move counters, so the last two fields are constant. A small buffer gets a
    // truncated but terminated text when size is above 0.
    std::snprintf(out, size, "%s 0 1", text);
}

// Reads coordinate text such as "e2e4" or "e7e8q" in either letter case; 0 means malformed text or
// an empty from square. The flag bits and captured piece are derived from the board, because
// ParseLegalMove compares whole move words.
Move ParseMove(const char* text, const uint8_t board[kBoardBytes], int side) {
    if (!text) return 0;
    const size_t length = std::strlen(text);
    int promotion = 0;
    if (length == 5) {
        switch (Lower(text[4])) {
            case 'n':
                promotion = kKnight;
                break;
            case 'b':
                promotion = kBishop;
                break;
            case 'r':
                promotion = kRook;
                break;
            case 'q':
                promotion = kQueen;
                break;
            default:
                return 0;
        }
        promotion += side == kBlack ? kBlackBit : 0;
    } else if (length != 4) {
        return 0;
    }
    const Square from = SquareFromText(text[0], text[1]);
    const Square to = SquareFromText(text[2], text[3]);
    if (!from || !to) return 0;
    const int piece = board[from];
    if (!piece) return 0;
    Move m = MakeMoveWord(from, to, piece, 0, promotion);
    const int fileDistance = FileOf(to) - FileOf(from);
    // A king moving two files along its rank is castling: e1g1 goes from file 5 to 7, e1c1 from 5
    // to 3.
    if (KindOf(piece) == kKing && RankOf(from) == RankOf(to) &&
        (fileDistance == 2 || fileDistance == -2))
        m |= kMoveCastling;
    if (KindOf(piece) != kPawn) {
        m |= static_cast<Move>(board[to]) << 18;
    } else {
        // A pawn that changes file onto an empty square can only be capturing en passant. The
        // captured pawn is not on the to square, so its code comes from the side to move.
        if (fileDistance != 0 && !board[to])
            m |= kMoveEnPassant | static_cast<Move>(side == kWhite ? kBlackPawn : kWhitePawn) << 18;
        else
            m |= static_cast<Move>(board[to]) << 18;
        if (to - from == 16 || from - to == 16) m |= kMoveDoubleStep;
    }
    return m;
}

// The buffer needs all six bytes for a promotion: four for the squares, one for the letter and one
// for the zero. Move 0 and the null move both become "0000".
void MoveToText(Move move, char out[6]) {
    if (IsNullMove(move) || !move) {
        std::memcpy(out, "0000", 5);
        return;
    }
    const char* from = kSquareNames[MoveFrom(move) <= 64 ? MoveFrom(move) : 0];
    const char* to = kSquareNames[MoveTo(move) <= 64 ? MoveTo(move) : 0];
    out[0] = from[0];
    out[1] = from[1];
    out[2] = to[0];
    out[3] = to[1];
    int promotion = MovePromotion(move);
    if (promotion) {
        out[4] = kPromotionLetters[promotion];
        out[5] = '\0';
    } else {
        out[4] = '\0';
    }
}

// Starts the history with a single entry that has no move. The board, side and flags are only read
// from the arguments, not stored in gamePosition, so the caller has to set them there itself.
void ResetHistory(const uint8_t board[kBoardBytes], int side, uint16_t flags) {
    EnginePosition& g = gamePosition;
    g.history.clear();
    g.history.reserve(kHistoryGrowth);
    g.history.push_back({static_cast<uint8_t>(side), flags, 0});
    g.current = 0;
    g.repetitionKeys.clear();
    g.repetitionKeys.reserve(kHistoryGrowth + 103);
    // Three zero entries precede the key of the starting position.
    g.repetitionKeys.assign({0, 0, 0, ComputeKeys(board).lock});
}

// Plays a move on the shared game and returns 1, or 0 with nothing changed. The move must already
// be known to be legal, for example from ParseLegalMove.
int PlayGameMove(Move move) {
    EnginePosition& g = gamePosition;
    // Make room first so that a failed allocation leaves the game untouched.
    if (g.history.size() < g.current + 1) return 0;
    try {
        if (g.history.capacity() < g.current + 3) g.history.reserve(g.current + 3 + kHistoryGrowth);
        if (g.repetitionKeys.capacity() < g.repetitionKeys.size() + 2)
            g.repetitionKeys.reserve(g.repetitionKeys.size() + 2 + kHistoryGrowth);
    } catch (const std::bad_alloc&) {
        return 0;
    }

    const Square f = MoveFrom(move), t = MoveTo(move);
    const int piece = MovePiece(move), promotion = MovePromotion(move);
    const int mover = g.side;
    uint8_t* board = g.board;
    board[f] = 0;
    board[t] = static_cast<uint8_t>(promotion ? promotion : piece);
    // The captured pawn stands one rank behind the to square: after e5d6 (to = 44) White clears d5
    // (36).
    if (IsEnPassant(move)) board[mover == kWhite ? t - 8 : t + 8] = 0;
    if (IsCastling(move)) {
        const Square rank = t <= 8 ? 0 : 56;
        const bool shortSide = FileOf(t) == 7;
        // For e1g1 the rook goes from 8 to 6, for e1c1 from 1 to 4; Black's squares are 56 higher.
        const Square rookFrom = rank + (shortSide ? 8 : 1), rookTo = rank + (shortSide ? 6 : 4);
        board[rookTo] = board[rookFrom];
        board[rookFrom] = 0;
    }

    // Masking with the castling bits also drops the previous en-passant square, which is valid for
    // one move only.
    uint32_t flags = g.flags & kAllCastling;
    auto lose = [&](Square s) {
        if (s == kE1) flags &= ~(kWhiteShort | kWhiteLong);
        if (s == kA1) flags &= ~kWhiteLong;
        if (s == kH1) flags &= ~kWhiteShort;
        if (s == kE8) flags &= ~(kBlackShort | kBlackLong);
        if (s == kA8) flags &= ~kBlackLong;
        if (s == kH8) flags &= ~kBlackShort;
    };
    lose(f);
    // The to square counts as well, because capturing a rook at home ends that right: a rook going
    // from h1 to h8 clears the short right of both sides.
    lose(t);
    // The midpoint is the square passed over: e2e4 gives (13 + 29) / 2 = 21, which is e3.
    if (IsDoubleStep(move)) flags |= static_cast<uint32_t>((f + t) / 2);

    g.side = mover ^ 1;
    g.flags = static_cast<uint16_t>(flags);
    // Entries after the current one belong to a line that this move replaces, so they are cut off
    // before the new entry is added.
    g.history.resize(g.current + 1);
    g.history.push_back({static_cast<uint8_t>(g.side), g.flags, move});
    ++g.current;
    g.repetitionKeys.push_back(ComputeKeys(board).lock);
    return 1;
}

// Generates in the scratch context, so gamePosition is only read. That context is shared by all
// calls, which therefore must not overlap. A result of 0 means no legal move or no memory for the
// context.
int GameLegalMoves(Move* out, int capacity) {
    SearchContext* ctx = ScratchContext();
    if (!ctx) return 0;
    PrepareContext(*ctx, gamePosition.board);
    PlyRecord* root = InitRootPly(*ctx, gamePosition.side, gamePosition.flags);
    return GenerateLegalMoves(*ctx, root, out, capacity);
}

Move ParseLegalMove(const char* text) {
    const Move m = ParseMove(text, gamePosition.board, gamePosition.side);
    if (!m) return 0;
    Move legal[256];
    const int n = GameLegalMoves(legal, 256);
    for (int i = 0; i < n; ++i)
        if (legal[i] == m) return m;
    return 0;
}
