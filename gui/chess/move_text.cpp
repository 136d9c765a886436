/*
 * Translates between move records and chess notation. The readers turn text into squares and a
 * promotion piece, let GuiPosition::TryMove build the record, and accept it only if the own king
 * stays safe and the promotion fits. WriteSan works from the position before the move and adds no
 * check sign; CheckMark supplies that from the position after it. Reading tests moves by making
 * and unmaking them, so the readers take a non-const position although they leave it unchanged.
 */
#include "chess/move_text.h"

#include <algorithm>

namespace velmora::chess {

namespace {

bool IsFileLetter(char c) {
    return c >= 'a' && c <= 'h';
}
bool IsRankDigit(char c) {
    return c >= '1' && c <= '8';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Text shorter than the prefix is fine: substr is cut at the end and the comparison then fails.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Square from a file letter and a rank digit, NoSquare unless both are on the board.
Square SquareFrom(char file, char rank) {
    if (!IsFileLetter(file) || !IsRankDigit(rank)) return NoSquare;
    // "e4" gives file 4 and rank 3, which is cell 3 * 16 + 4 = 52.
    return MakeSquare(file - 'a', rank - '1');
}

// Piece kind of a promotion letter in either case (b, n, q, r), else 0.
PieceCode PromotionKind(char c) {
    switch (c) {
        case 'b':
        case 'B':
            return Bishop;
        case 'n':
        case 'N':
            return Knight;
        case 'q':
        case 'Q':
            return Queen;
        case 'r':
        case 'R':
            return Rook;
        default:
            return 0;
    }
}

// Upper case only, because a lower-case b must stay readable as a file.
PieceCode PieceKindFromLetter(char c) {
    switch (c) {
        case 'B':
            return Bishop;
        case 'K':
            return King;
        case 'N':
            return Knight;
        case 'P':
            return Pawn;
        case 'Q':
            return Queen;
        case 'R':
            return Rook;
        default:
            return 0;
    }
}

bool IsLastRankFor(PieceCode piece, Square to) {
    return RankOf(to) == (IsBlackPiece(piece) ? 0 : 7);
}

// The checks every text reader applies to a move that TryMove accepted: the
// own king is safe afterwards, a pawn reaching the last rank names its
// piece, and a promotion is only given to a pawn that gets there.
bool AcceptableFromText(GuiPosition& position, const GuiMove& move) {
    const bool promotes = IsPawnCode(move.piece) && IsLastRankFor(move.piece, move.to);
    if (promotes) {
        const PieceCode kind = KindOf(move.promotion);
        if (kind != Queen && kind != Rook && kind != Bishop && kind != Knight) return false;
        // TryMove has already raised a black pawn's piece by 8, so a fitting queen is 7 for White
        // and 15 for Black.
        if (ColourOf(move.promotion) != ColourOf(move.piece)) return false;
    } else if (move.promotion != 0) {
        return false;
    }
    return position.LeavesKingSafe(move);
}

// Works on a local record, so `move` changes only when the move is accepted.
bool TryFromText(GuiPosition& position, Square from, Square to, PieceCode promotion,
                 GuiMove& move) {
    GuiMove candidate;
    if (!position.TryMove(from, to, promotion, candidate)) return false;
    if (!AcceptableFromText(position, candidate)) return false;
    move = candidate;
    return true;
}

bool IsTrailingMark(char c) {
    return c == '+' || c == '#' || c == '!' || c == '?';
}

}  // namespace

std::string SquareName(Square square) {
    if (!OnBoard(square)) return "??";
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

std::string WriteSan(const GuiPosition& before, const GuiMove& move, const PieceLetters& letters) {
    if (move.IsNull()) return "--";
    if (move.IsCastling()) return move.to > move.from ? "O-O" : "O-O-O";
    std::string san;
    if (IsPawnCode(move.piece)) {
        if (move.captured != Empty) {
            san.push_back(static_cast<char>('a' + FileOf(move.from)));
            san.push_back('x');
        }
        san += SquareName(move.to);
        if (move.promotion != 0) {
            // English text reads e8=Q; with other letter sets the piece letter follows the square
            // directly.
            if (letters.english) san.push_back('=');
            san.push_back(letters.For(move.promotion));
        }
        return san;
    }
    san.push_back(letters.For(move.piece));
    // Every twin of the same code that reaches the target counts, pinned or not.
    bool addFile = false, addRank = false;
    // Knights on b1 and f3 can both reach d2 and stand on different files, giving Nbd2. Rooks on
    // a1 and a5 aiming at a3 share a file, giving R1a3. With twins of both sorts, file and rank
    // are both written.
    for (Square s = 0; s < BoardCells; ++s) {
        if (!OnBoard(s) || s == move.from || before.squares[s] != move.piece) continue;
        if (!before.CanReach(s, move.to)) continue;
        if (FileOf(s) != FileOf(move.from))
            addFile = true;
        else
            addRank = true;
    }
    if (addFile) san.push_back(static_cast<char>('a' + FileOf(move.from)));
    if (addRank) san.push_back(static_cast<char>('1' + RankOf(move.from)));
    if (move.captured != Empty) san.push_back('x');
    san += SquareName(move.to);
    return san;
}

// Trailing marks are dropped first, so "--!?" still counts as a pass.
bool IsNullMoveText(std::string_view text) {
    while (!text.empty() && IsTrailingMark(text.back())) text.remove_suffix(1);
    return text == "--" || text == "Z0" || text == "0000" || text == "@@@@";
}

// Expects the move to have been made, with the opponent to move. Stalemate gives an empty mark,
// since without check the search for a legal move is not run.
std::string_view CheckMark(GuiPosition& after) {
    if (!after.InCheck()) return "";
    return after.HasLegalMove() ? "+" : "#";
}

// Normalises the text, then tries coordinate form, castling and finally piece notation, in that
// order. `move` is written only on success.
bool ReadMoveText(GuiPosition& position, std::string_view input, GuiMove& move) {
    // Typed text may carry blanks around the move.
    while (!input.empty() && (input.front() == ' ' || input.front() == '\t'))
        input.remove_prefix(1);
    while (!input.empty() && (input.back() == ' ' || input.back() == '\t')) input.remove_suffix(1);
    std::string t(input);
    const bool white = position.SideToMove() == White;

    if (!t.empty() && t[0] == 'P') t.erase(0, 1);
    // Maps the German capitals to English ones, so Sf3 becomes Nf3 and e8D becomes e8Q. Lower-case
    // letters stay, as they name files.
    for (char& c : t) {
        switch (c) {
            case 'D':
                c = 'Q';
                break;
            case 'L':
                c = 'B';
                break;
            case 'S':
                c = 'N';
                break;
            case 'T':
                c = 'R';
                break;
            default:
                break;
        }
    }
    // Determined before hyphens are removed, because castling text needs them. Other text loses
    // them: e2-e4 becomes e2e4 and Ng1-f3 becomes Ng1f3.
    const bool castlingPrefix =
        StartsWith(t, "o-o") || StartsWith(t, "O-O") || StartsWith(t, "0-0");
    if (!castlingPrefix && t.find_first_of("-xX") != std::string::npos)
        std::erase_if(t, [](char c) { return c == '-' || c == 'x'; });

    // Coordinate form: e2e4, e7e8q (and e7e8=q).
    if (t.size() >= 4 && IsLower(t[0]) && IsDigit(t[1]) && IsLower(t[2]) && IsDigit(t[3])) {
        const Square from = SquareFrom(t[0], t[1]);
        const Square to = SquareFrom(t[2], t[3]);
        // The digit test above lets 0 and 9 through, and the letter test lets i to z through; such
        // text is refused here and not tried as another form.
        if (from == NoSquare || to == NoSquare) return false;
        std::size_t promoAt = 4;
        if (promoAt < t.size() && t[promoAt] == '=') ++promoAt;
        // Any other character here means no promotion, so "e2e4+" is read as e2e4, while "e7e8+"
        // for a pawn fails later for want of a piece.
        const PieceCode promotion = promoAt < t.size() ? PromotionKind(t[promoAt]) : 0;
        return TryFromText(position, from, to, promotion, move);
    }

    PieceCode piece = 0;
    PieceCode promotion = 0;
    char disambiguator = 0;
    Square to = NoSquare;

    // Tested before short castling, because "O-O-O" also begins with "O-O".
    const bool longCastle = StartsWith(t, "o-o-o") || StartsWith(t, "O-O-O") ||
                            StartsWith(t, "0-0-0") || StartsWith(t, "ooo") ||
                            StartsWith(t, "OOO") || StartsWith(t, "000");
    const bool shortCastle = !longCastle && (castlingPrefix || t == "oo" || t == "OO" || t == "00");
    if (longCastle || shortCastle) {
        // Only a real castling: a king standing next to g1 must not move there instead.
        const Square home = white ? E1 : E8;
        if (position.squares[home] != (King | position.SideToMove())) return false;
        GuiMove castling;
        if (!TryFromText(position, home, longCastle ? home - 2 : home + 2, 0, castling) ||
            !castling.IsCastling())
            return false;
        move = castling;
        return true;
    }

    // Promotion piece: "=Q" anywhere, or a final upper-case letter, also when
    // check marks or annotation glyphs follow it (e8Q+, e8N!?).
    if (const auto eq = t.find('='); eq != std::string::npos) {
        if (eq + 1 >= t.size()) return false;
        promotion = PromotionKind(t[eq + 1]);
        if (promotion == 0) return false;
    } else {
        std::string_view core = t;
        while (!core.empty() && IsTrailingMark(core.back())) core.remove_suffix(1);
        if (core.size() > 2) {
            const char last = core.back();
            if (last == 'B' || last == 'N' || last == 'Q' || last == 'R')
                promotion = PromotionKind(last);
        }
    }

    std::string_view rest = t;
    if (rest.empty()) return false;
    // A lower-case start is a file and means a pawn move; anything else must be a piece letter, so
    // text starting with a digit fails.
    if (!IsLower(rest[0])) {
        piece = PieceKindFromLetter(rest[0]);
        if (piece == 0) return false;
        rest.remove_prefix(1);
    } else {
        piece = Pawn;
    }
    // Adding the colour gives the full code, which can be compared directly with the board cells.
    piece |= position.SideToMove();
    // Lower-case x is gone by now, so this serves the capital, as in NXe5.
    if (!rest.empty() && (rest[0] == 'x' || rest[0] == 'X')) rest.remove_prefix(1);
    while (!rest.empty() && !IsDigit(rest.back())) rest.remove_suffix(1);
    if (rest.size() < 2) return false;

    Square from = NoSquare;
    // What is left ends in a digit. By length it is f3, bd2, then eXd5 or g1f3, and g1Xf3; a lone
    // character in front is a file or rank hint, a pair is the from-square.
    switch (rest.size()) {
        case 2:
            break;
        case 3:
            disambiguator = rest[0];
            break;
        case 4:
            if (rest[1] == 'x' || rest[1] == 'X') {
                disambiguator = rest[0];
            } else {
                from = SquareFrom(rest[0], rest[1]);
                if (from == NoSquare) return false;
            }
            break;
        case 5:
            if (rest[2] != 'x' && rest[2] != 'X') return false;
            from = SquareFrom(rest[0], rest[1]);
            if (from == NoSquare) return false;
            break;
        default:
            return false;
    }
    to = SquareFrom(rest[rest.size() - 2], rest[rest.size() - 1]);
    if (to == NoSquare) return false;

    if (from != NoSquare) {
        // A named from-square must hold the named piece.
        if (position.squares[from] != piece) return false;
        return TryFromText(position, from, to, promotion, move);
    }

    int wantFile = -1, wantRank = -1;
    if (disambiguator != 0) {
        if (IsRankDigit(disambiguator))
            wantRank = disambiguator - '1';
        else if (IsFileLetter(disambiguator))
            wantFile = disambiguator - 'a';
        else
            return false;
    }
    // Searches upward from a1. A twin that is pinned or cannot get there is skipped, so Nd2 finds
    // the only knight able to play it; if several can, the lowest cell wins.
    for (Square s = 0; s < BoardCells; ++s) {
        if (!OnBoard(s) || position.squares[s] != piece) continue;
        if (wantRank >= 0 && RankOf(s) != wantRank) continue;
        if (wantFile >= 0 && FileOf(s) != wantFile) continue;
        GuiMove candidate;
        if (!position.TryMove(s, to, promotion, candidate) || !position.LeavesKingSafe(candidate))
            continue;
        // The first legal candidate decides; its promotion must fit the rules.
        if (!AcceptableFromText(position, candidate)) return false;
        move = candidate;
        return true;
    }
    return false;
}

// Returns the move in SAN, or an empty string if it is refused.
std::string ReadCoordinateMove(GuiPosition& position, std::string_view text,
                               const PieceLetters& letters, GuiMove& move) {
    if (text.size() < 4) return {};
    const Square from = SquareFrom(text[0], text[1]);
    const Square to = SquareFrom(text[2], text[3]);
    if (from == NoSquare || to == NoSquare) return {};
    const PieceCode promotion = text.size() > 4 ? PromotionKind(text[4]) : 0;
    // The squares and the bare promotion kind are stored before the legality test, so after a
    // refusal `move` still holds what was typed. Callers must judge success by the returned text,
    // not by `move`.
    move.from = static_cast<std::int8_t>(from);
    move.to = static_cast<std::int8_t>(to);
    move.promotion = promotion;
    GuiMove accepted;
    if (!position.TryMove(from, to, promotion, accepted)) return {};
    move = accepted;
    if (!AcceptableFromText(position, accepted)) return {};
    return WriteSan(position, accepted, letters);
}

// Castling comes out as the king's own two-square move, such as e1g1, because the record stores
// the king's squares.
std::string CoordinateText(const GuiMove& move) {
    if (move.IsNull()) return "0000";
    std::string text = SquareName(move.from) + SquareName(move.to);
    if (move.promotion != 0) text.push_back(EnglishPieceLetters().For(move.promotion));
    return text;
}

}  // namespace velmora::chess
