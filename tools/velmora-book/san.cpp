/*
 * Reads and writes move text by comparing it with a list of legal moves, so no chess rules are
 * worked out here. MatchSan takes a token apart into piece, target, promotion and origin hints,
 * and Unique picks the one legal move that fits them all. SanText searches the same kind of list
 * for rival pieces to decide how much of the origin to write. Both need the full legal list of the
 * position the move belongs to.
 */
#include "san.h"

#include <cctype>

namespace velmora::book {

namespace {

// Only capitals count, so the "b" of "bxc3" stays a file and is not read as a bishop; 0 means no
// piece letter.
int KindFromLetter(char c) {
    switch (c) {
        case 'K':
            return kKing;
        case 'Q':
            return kQueen;
        case 'R':
            return kRook;
        case 'B':
            return kBishop;
        case 'N':
            return kKnight;
        default:
            return 0;
    }
}

char LetterOfKind(int kind) {
    switch (kind) {
        case kKing:
            return 'K';
        case kQueen:
            return 'Q';
        case kRook:
            return 'R';
        case kBishop:
            return 'B';
        case kKnight:
            return 'N';
        default:
            return 0;
    }
}

bool IsFile(char c) {
    return c >= 'a' && c <= 'h';
}
bool IsRank(char c) {
    return c >= '1' && c <= '8';
}

// A second match gives kNoMove just as no match does, so an ambiguous token is not settled by list
// order.
Move Unique(const std::vector<Move>& legal, auto&& accepts) {
    Move found = kNoMove;
    for (Move m : legal) {
        if (!accepts(m)) continue;
        if (found != kNoMove) return kNoMove;
        found = m;
    }
    return found;
}

}  // namespace

Move MatchSan(const std::string& token, const std::vector<Move>& legal) {
    std::string s = token;
    while (!s.empty() && (s.back() == '+' || s.back() == '#' || s.back() == '!' || s.back() == '?'))
        s.pop_back();
    if (s.size() > 4 && s.compare(s.size() - 4, 4, "e.p.") == 0) s.resize(s.size() - 4);
    for (char& c : s)
        if (c == '0') c = 'O';  // "0-0", "0-0-0"; no square has a file or rank 0
    if (s == "O-O" || s == "O-O-O") {
        // Files count from 1, so the king's target is file 7 (g) on the short side and 3 (c) on
        // the long side.
        const int file = s == "O-O" ? 7 : 3;
        return Unique(legal, [&](Move m) { return IsCastling(m) && FileOf(MoveTo(m)) == file; });
    }
    if (s.empty()) return kNoMove;

    int kind = KindFromLetter(s[0]);
    size_t pos = kind ? 1 : 0;
    if (!kind) kind = kPawn;
    int promotion = 0;
    std::string rest;
    for (size_t i = pos; i < s.size(); ++i) {
        const char c = s[i];
        if (c == 'x' || c == ':' || c == '-') continue;
        if (c == '=' && i + 1 < s.size()) {
            promotion = KindFromLetter(static_cast<char>(std::toupper(s[i + 1])));
            // The piece letter must end the token: "e8=Q" passes, "e8=Qx" does not.
            if (!promotion || i + 2 != s.size()) return kNoMove;
            break;
        }
        // Promotion without "=", as in "e8Q". Only a capital works here, while after "=" a small
        // letter is accepted too.
        if (kind == kPawn && i + 1 == s.size() && KindFromLetter(c)) {
            promotion = KindFromLetter(c);
            break;
        }
        rest.push_back(c);
    }
    // The last two characters are the target and what precedes them is the origin: "Nbd2" has left
    // "bd2", giving target d2 and origin file 2.
    if (rest.size() < 2 || !IsFile(rest[rest.size() - 2]) || !IsRank(rest.back())) return kNoMove;
    const Square to = SquareAt(rest[rest.size() - 2] - 'a' + 1, rest.back() - '0');
    rest.resize(rest.size() - 2);
    int fromFile = 0, fromRank = 0;
    for (char c : rest) {
        if (IsFile(c) && !fromFile) {
            fromFile = c - 'a' + 1;
        } else if (IsRank(c) && !fromRank) {
            fromRank = c - '0';
        } else {
            return kNoMove;
        }
    }
    // A pawn move without a file goes straight ahead.
    if (kind == kPawn && !fromFile) fromFile = FileOf(to);
    // An origin hint of 0 places no limit, but the promotion has to agree, so a promoting move
    // needs its piece named. Castling is kept out, so "Kg1" cannot mean it.
    return Unique(legal, [&](Move m) {
        return !IsCastling(m) && KindOf(MovePiece(m)) == kind && MoveTo(m) == to &&
               KindOf(MovePromotion(m)) == promotion &&
               (!fromFile || FileOf(MoveFrom(m)) == fromFile) &&
               (!fromRank || RankOf(MoveFrom(m)) == fromRank);
    });
}

std::string SanText(Move move, const std::vector<Move>& legal) {
    if (IsCastling(move)) return FileOf(MoveTo(move)) == 7 ? "O-O" : "O-O-O";
    const Square from = MoveFrom(move), to = MoveTo(move);
    const int kind = KindOf(MovePiece(move));
    const bool capture = MoveCaptured(move) != 0;
    std::string text;
    if (kind == kPawn) {
        if (capture) text.push_back(static_cast<char>('a' + FileOf(from) - 1));
    } else {
        text.push_back(LetterOfKind(kind));
        bool rivals = false, sameFile = false, sameRank = false;
        for (Move m : legal) {
            if (m == move || KindOf(MovePiece(m)) != kind || MoveTo(m) != to) continue;
            rivals = true;
            sameFile = sameFile || FileOf(MoveFrom(m)) == FileOf(from);
            sameRank = sameRank || RankOf(MoveFrom(m)) == RankOf(from);
        }
        // Knights on b1 and f1 that both reach d2 differ in file, giving "Nbd2". Rooks on a1 and
        // a5 that both reach a3 share the file, giving "R1a3". With rivals on both the same file
        // and the same rank, file and rank are written.
        if (rivals && (!sameFile || sameRank))
            text.push_back(static_cast<char>('a' + FileOf(from) - 1));
        if (rivals && sameFile) text.push_back(static_cast<char>('0' + RankOf(from)));
    }
    if (capture) text.push_back('x');
    text += kSquareNames[to];
    if (const int q = MovePromotion(move)) {
        text.push_back('=');
        text.push_back(LetterOfKind(KindOf(q)));
    }
    return text;
}

}  // namespace velmora::book
