/*
 * Adjusts the piece-square tables in gEval to the pawn structure and king positions of the root.
 * ApplyRootPawnRules edits the two pawn tables in place, by majorities in an endgame or by king
 * wings otherwise, then by rammed pawns, and stores the resulting shift of the root's pawn sum as
 * a correction. Recognised structures become bits in gEval.openingPatterns: 1 and 2 come from the
 * middlegame rules, 4, 8 and 16 from DetectOpeningPatterns. ApplyOpeningPatterns turns 1, 2 and 4
 * into further table edits, so it has to run after both, and it reads the census from gEval.
 */
#include "eval/root_pawn_rules.h"

#include "interface/engine_params.h"

namespace eval {

namespace {

using Table = int32_t[kBoardBytes];

Table& WhitePawns() {
    return gEval.pst[kWhitePawn];
}
Table& BlackPawns() {
    return gEval.pst[kBlackPawn];
}

constexpr Square Sq(char file, int rank) {
    return SquareAt(file - 'a' + 1, rank);
}
bool Is(const uint8_t b[kBoardBytes], Square s, int code) {
    return s >= 1 && s <= 64 && b[s] == code;
}
// Files a to c here and f to h below; a king on d or e is on neither wing and triggers no storm or
// shelter rule.
bool Queenside(Square king) {
    return FileOf(king) <= 3;
}
bool Kingside(Square king) {
    return FileOf(king) >= 6;
}

// Pawn-table sum of White's pawns minus Black's.
int32_t PawnTableBalance(const uint8_t b[kBoardBytes]) {
    int32_t sum = 0;
    for (Square s = 1; s <= 64; ++s) {
        if (b[s] == kWhitePawn) sum += WhitePawns()[s];
        if (b[s] == kBlackPawn) sum -= BlackPawns()[s];
    }
    return sum;
}

// add(side, file, d): a rising ramp along the file towards the enemy.
void Add(int side, int file, int d) {
    for (int r = 1; r <= 8; ++r) {
        const Square s = SquareAt(file, r);
        if (side == kWhite) {
            // One step forward is worth d more on any rank. With d = 2 a White pawn gets -8 on
            // rank 2, 0 on rank 6 and 2 on rank 7; a negative d rewards staying back.
            WhitePawns()[s] += (r - 6) * d;
        } else {
            BlackPawns()[s] += (3 - r) * d;
        }
    }
}

enum class Kind { Same, Opposite };

// Rewards pawns that stay in front of a king on the wing. With Kind::Same h2 gets 20 and h3 gets
// 8, so h2-h3 gives up 12 of the bonus; with Kind::Opposite h2 gets 26 and h3 nothing, so it gives
// up all 26.
void Shelter(const uint8_t b[kBoardBytes], int side, bool kingside, Kind kind) {
    const EvaluationSetup& e = gEval;
    if (side == kWhite ? e.whiteKingOnTransition : e.blackKingOnTransition) return;
    const bool same = kind == Kind::Same;
    Table& t = side == kWhite ? WhitePawns() : BlackPawns();
    const int r2 = side == kWhite ? 2 : 7, r3 = side == kWhite ? 3 : 6;
    if (kingside) {
        // An enemy pawn on e4 (e5 for Black's shelter) lifts the g-pawn's bonus from 14 to 21, the
        // value the opposite case gets anyway.
        const bool centreFree =
            side == kWhite ? !Is(b, Sq('e', 4), kBlackPawn) : !Is(b, Sq('e', 5), kWhitePawn);
        t[Sq('g', r2)] += (same && centreFree) ? 14 : 21;
        if (same) t[Sq('h', r3)] += 8;
        t[Sq('h', r2)] += same ? 20 : 26;
    } else {
        t[Sq('a', r2)] += same ? 20 : 26;
        if (same) t[Sq('a', r3)] += 8;
        t[Sq('b', r2)] += same ? 14 : 21;
    }
}

int FilePawns(const RootCensus& c, int side, int first, int last) {
    int n = 0;
    for (int f = first; f <= last; ++f) n += c.filePawns[side][f];
    return n;
}

// Splits the board into runs of neighbouring files that hold pawns and compares the counts in each
// run. White pawns on a, b, c against Black's on a, b give D = 1 and d = 2: White gains 2 per step
// forward, Black loses 2.
void EndgameMajorities(const RootCensus& c) {
    bool any = false;
    int f = 1;
    while (f <= 8) {
        if (c.filePawns[kWhite][f] + c.filePawns[kBlack][f] == 0) {
            ++f;
            continue;
        }
        int last = f;
        while (last < 8 && c.filePawns[kWhite][last + 1] + c.filePawns[kBlack][last + 1] > 0)
            ++last;
        const int D = FilePawns(c, kWhite, f, last) - FilePawns(c, kBlack, f, last);
        // Wider runs are passed over. With pawns on all eight files no run qualifies, and the
        // fixed halves a-d and e-h below decide instead.
        if (last - f + 1 <= 4 && D != 0) {
            const int d = D > 0 ? D + 1 : D - 1;
            for (int g = f; g <= last; ++g) {
                Add(kWhite, g, d);
                Add(kBlack, g, -d);
            }
            any = true;
        }
        f = last + 1;
    }
    if (any) return;
    for (int first : {1, 5}) {
        const int D =
            FilePawns(c, kWhite, first, first + 3) - FilePawns(c, kBlack, first, first + 3);
        if (D == 0) continue;
        const int d = D > 0 ? D + 1 : D - 1;
        for (int g = first; g <= first + 3; ++g) {
            Add(kWhite, g, d);
            Add(kBlack, g, -d);
        }
    }
}

void MiddlegameStormsAndMajorities(const uint8_t b[kBoardBytes], const RootCensus& c) {
    const Square wk = c.kingSquare[kWhite], bk = c.kingSquare[kBlack];
    // With kings on opposite wings, each side's ramps hold back the pawns before its own king and
    // reward advancing those before the enemy king. The return also skips the majority and
    // minority-attack rules below.
    if (Queenside(wk) && Kingside(bk)) {
        Add(kWhite, 1, -2), Add(kWhite, 2, -3), Add(kWhite, 3, -2);
        Add(kBlack, 1, 3), Add(kBlack, 2, 2), Add(kBlack, 3, 2);
        Add(kWhite, 6, 1), Add(kWhite, 7, 2), Add(kWhite, 8, 3);
        Add(kBlack, 6, -2), Add(kBlack, 7, -3), Add(kBlack, 8, -2);
        Shelter(b, kWhite, false, Kind::Opposite);
        Shelter(b, kBlack, true, Kind::Opposite);
        return;
    }
    if (Kingside(wk) && Queenside(bk)) {
        Add(kBlack, 1, -2), Add(kBlack, 2, -3), Add(kBlack, 3, -2);
        Add(kWhite, 1, 3), Add(kWhite, 2, 2), Add(kWhite, 3, 2);
        Add(kBlack, 6, 1), Add(kBlack, 7, 2), Add(kBlack, 8, 3);
        Add(kWhite, 6, -2), Add(kWhite, 7, -3), Add(kWhite, 8, -2);
        Shelter(b, kWhite, true, Kind::Opposite);
        Shelter(b, kBlack, false, Kind::Opposite);
        return;
    }
    for (int side = 0; side < 2; ++side) {
        const Square k = c.kingSquare[side];
        if (Queenside(k)) {
            Add(side, 1, -2), Add(side, 2, -3), Add(side, 3, -2);
            Shelter(b, side, false, Kind::Same);
        } else if (Kingside(k)) {
            Add(side, 6, -1), Add(side, 7, -3), Add(side, 8, -2);
            Shelter(b, side, true, Kind::Same);
        }
    }

    // Queenside majority, with the two recognised minority-attack structures.
    int D = FilePawns(c, kWhite, 1, 4) - FilePawns(c, kBlack, 1, 4);
    bool skip = false;
    // White is one pawn short on files a to d, as with a2, b2, d4 against a7, b7, c6, d5. The skip
    // matters when Black's king is on the kingside: the majority ramp would then reward Black for
    // advancing these pawns.
    if (D == -1 && Is(b, Sq('d', 4), kWhitePawn) && Is(b, Sq('d', 5), kBlackPawn) &&
        Is(b, Sq('c', 6), kBlackPawn) && Is(b, Sq('b', 7), kBlackPawn) &&
        !Is(b, Sq('b', 5), kWhitePawn) && Kingside(wk) && c.filePawns[kBlack][5] == 0 &&
        c.filePawns[kWhite][3] == 0) {
        gEval.openingPatterns |= 1;
        skip = true;
    } else if (D == 1 && Is(b, Sq('d', 5), kBlackPawn) && Is(b, Sq('d', 4), kWhitePawn) &&
               Is(b, Sq('c', 3), kWhitePawn) && Is(b, Sq('b', 2), kWhitePawn) &&
               !Is(b, Sq('b', 4), kBlackPawn) && Kingside(bk) && c.filePawns[kBlack][3] == 0 &&
               c.filePawns[kWhite][5] == 0) {
        gEval.openingPatterns |= 2;
        skip = true;
    }
    // Counts only when the side with the majority has its king on the other wing. Unlike the
    // endgame rule, the ramp uses D itself, so one extra pawn gives 1 per step.
    if (!skip && ((D > 0 && Kingside(wk)) || (D < 0 && Kingside(bk)))) {
        for (int f = 1; f <= 4; ++f) {
            Add(kWhite, f, D);
            Add(kBlack, f, -D);
        }
    }
    D = FilePawns(c, kWhite, 5, 8) - FilePawns(c, kBlack, 5, 8);
    if ((D > 0 && Queenside(wk)) || (D < 0 && Queenside(bk))) {
        for (int f = 5; f <= 8; ++f) {
            Add(kWhite, f, D);
            Add(kBlack, f, -D);
        }
    }
}

// Takes pairs of rammed pawns on neighbouring files, one rank apart, and raises the squares from
// which a pawn attacks the base of the enemy chain, and the bases themselves.
void Levers(const uint8_t b[kBoardBytes], const RootCensus& c) {
    // The rearmost rammed White pawn of each file (ranks 2-6), in file order.
    Square rams[8];
    int n = 0;
    for (int f = 1; f <= 8; ++f) {
        for (int r = 2; r <= 6; ++r) {
            const Square s = SquareAt(f, r);
            if (b[s] == kWhitePawn && b[s + 8] == kBlackPawn) {
                rams[n++] = s;
                break;
            }
        }
    }
    Table& W = WhitePawns();
    Table& B = BlackPawns();
    for (int i = 0; i + 1 < n; ++i) {
        const Square P = rams[i], C = rams[i + 1];
        if (FileOf(C) != FileOf(P) + 1) continue;
        const int fp = FileOf(P);
        // White d5, e4 against Black d6, e5: P is d5 and C is e4. Both colours get 17 on c5, from
        // where White attacks the base d6, and on f5, from where Black attacks the base e4; the
        // bases get 10.
        if (RankOf(P) == RankOf(C) + 1) {
            // From the a-file P - 1 would wrap round to the h-file of the rank below.
            if (fp >= 2) {
                W[P - 1] += 17;
                B[P + 8] += 10;
                B[P - 1] += 17;
            }
            if (fp <= 6) {
                B[P + 2] += 17;
                W[C] += 10;
                W[P + 2] += 17;
            }
        } else if (RankOf(P) == RankOf(C) - 1) {
            // The chain leans the other way: with d4, e5 against d5, e6, White's lever square is
            // f5 and Black's is c5.
            if (fp <= 6) {
                W[C + 1] += 17;
                B[C + 8] += 10;
                B[C + 1] += 17;
            }
            if (fp >= 2) {
                B[C - 2] += 17;
                W[P] += 10;
                W[C - 2] += 17;
            }
        }
    }
    if (!engineParams.preferOpenPositions) return;

    // A pawn on its start square facing an enemy pawn two ranks up on the
    // neighbouring file: trading it opens lines.
    auto whiteForm = [&](Square s, int diagonal, int side) {
        // diagonal 15 (up-left) or 17 (up-right); side 7 or 9 for Black's entry.
        if (!Is(b, s, kWhitePawn) || !Is(b, s + diagonal, kBlackPawn)) return false;
        // For White e2 against Black d4, e2 loses 10 and e4 loses 5, so e3, which attacks d4,
        // gains by comparison. Black gets 10 on e3 and d3, for capturing or passing.
        W[s] -= 10;
        W[s + 16] -= 5;
        B[s + 8] += 10;
        B[s + side] += 10;
        return true;
    };
    auto blackForm = [&](Square s, int diagonal, int side) {
        if (!Is(b, s, kBlackPawn) || !Is(b, s - diagonal, kWhitePawn)) return false;
        B[s] -= 10;
        B[s - 16] -= 5;
        W[s - 8] += 10;
        W[s - side] += 10;
        return true;
    };
    for (Square s = Sq('c', 2); s <= Sq('f', 2); ++s) {
        // The right diagonal is tried only if the left one fails, so a pawn between two enemy
        // pawns changes the tables once.
        if (!whiteForm(s, 15, 7)) whiteForm(s, 17, 9);
    }
    const Square wk = c.kingSquare[kWhite], bk = c.kingSquare[kBlack];
    // Outer pawns count only on the wing away from the king and look towards the centre; h2 with
    // offset 17 would wrap to the a-file.
    if (Queenside(wk)) {
        whiteForm(Sq('g', 2), 15, 7);
        whiteForm(Sq('h', 2), 15, 7);
    } else if (Kingside(wk)) {
        whiteForm(Sq('a', 2), 17, 9);
        whiteForm(Sq('b', 2), 17, 9);
    }
    for (Square s = Sq('c', 7); s <= Sq('f', 7); ++s) {
        if (!blackForm(s, 15, 7)) blackForm(s, 17, 9);
    }
    if (Queenside(bk)) {
        blackForm(Sq('g', 7), 17, 9);
        blackForm(Sq('h', 7), 17, 9);
    } else if (Kingside(bk)) {
        blackForm(Sq('a', 7), 15, 7);
        blackForm(Sq('b', 7), 15, 7);
    }
}

bool MinorOn(const uint8_t b[kBoardBytes], Square s, int side) {
    return b[s] == PieceOf(side, kBishop) || b[s] == PieceOf(side, kKnight);
}

}  // namespace

void ApplyRootPawnRules(const uint8_t board[kBoardBytes], const RootCensus& census,
                        uint32_t phaseFlags) {
    const int32_t before = PawnTableBalance(board);
    if ((phaseFlags & (kWhiteBareKing | kBlackBareKing)) == 0) {
        if (phaseFlags & kEndgame) {
            EndgameMajorities(census);
        } else {
            MiddlegameStormsAndMajorities(board, census);
        }
    }
    Levers(board, census);
    // If the edits raise the root's pawn sum from 10 to 24, this is -14, so the new sum plus the
    // correction equals the old sum.
    gEval.pawnTableCorrection = before - PawnTableBalance(board);
}

void DetectOpeningPatterns(const uint8_t b[kBoardBytes], const RootCensus& c, uint32_t phaseFlags,
                           int rootSide) {
    if (phaseFlags & kEndgamePhaseMask) return;
    const int queensidePawns = FilePawns(c, kWhite, 1, 3) + FilePawns(c, kBlack, 1, 3);
    if (c.minorCount < 5 || queensidePawns < 4) return;
    uint32_t& flags = gEval.openingPatterns;
    const int wkf = FileOf(c.kingSquare[kWhite]), bkf = FileOf(c.kingSquare[kBlack]);
    if (rootSide == kBlack) {
        if (Is(b, Sq('d', 4), kWhitePawn) && Is(b, Sq('f', 4), kWhitePawn) &&
            !Is(b, Sq('e', 5), kWhitePawn) && Is(b, Sq('d', 5), kBlackPawn) &&
            Is(b, Sq('e', 6), kBlackPawn) && Is(b, Sq('f', 7), kBlackPawn) && bkf >= 5) {
            flags |= 4;
        }
        // If the h6 pawn takes on g5, h4 can recapture and the h-file opens towards the king.
        // ApplyOpeningPatterns doesn't act on this bit or on 16.
        if (Is(b, Sq('h', 6), kBlackPawn) && Is(b, Sq('h', 4), kWhitePawn) &&
            MinorOn(b, Sq('g', 5), kWhite) && bkf >= 7) {
            flags |= 8;
        }
        if (!(flags & 8) && Is(b, Sq('a', 6), kBlackPawn) && Is(b, Sq('a', 4), kWhitePawn) &&
            MinorOn(b, Sq('b', 5), kWhite) && bkf <= 2) {
            flags |= 16;
        }
    } else {
        if (Is(b, Sq('d', 4), kWhitePawn) && Is(b, Sq('e', 3), kWhitePawn) &&
            Is(b, Sq('f', 2), kWhitePawn) && Is(b, Sq('d', 5), kBlackPawn) &&
            Is(b, Sq('f', 5), kBlackPawn) && !Is(b, Sq('e', 4), kBlackPawn) && wkf >= 5) {
            flags |= 4;
        }
        if (Is(b, Sq('h', 3), kWhitePawn) && Is(b, Sq('h', 5), kBlackPawn) &&
            MinorOn(b, Sq('g', 4), kBlack) && wkf >= 7) {
            flags |= 8;
        }
        if (!(flags & 8) && Is(b, Sq('a', 3), kWhitePawn) && Is(b, Sq('a', 5), kBlackPawn) &&
            MinorOn(b, Sq('b', 4), kBlack) && wkf <= 2) {
            flags |= 16;
        }
    }
}

void ApplyOpeningPatterns(const uint8_t b[kBoardBytes], int rootSide) {
    EvaluationSetup& e = gEval;
    auto T = [&](int code) -> Table& { return e.pst[code]; };
    const uint32_t flags = e.openingPatterns;
    if (flags & 4) {
        if (rootSide == kBlack) {
            T(kBlackPawn)[Sq('c', 4)] -= 50;
            // Detection asked for a king on file e or beyond, so with the same census this holds
            // just for the e-file: a king not yet on the kingside is discouraged from going there.
            if (FileOf(e.census.kingSquare[kBlack]) <= 5) {
                for (int r = 6; r <= 8; ++r) {
                    for (int f = 6; f <= 8; ++f) T(kBlackKing)[SquareAt(f, r)] -= 65;
                }
            }
            for (Square s = 1; s <= 64; ++s) {
                if (!IsDarkSquare(s)) {
                    T(kWhiteBishop)[s] += 8;
                    T(kBlackBishop)[s] -= 6;
                }
            }
            T(kWhiteBishop)[Sq('d', 3)] += 6;
        } else {
            T(kWhitePawn)[Sq('c', 5)] -= 50;
            if (FileOf(e.census.kingSquare[kWhite]) <= 5) {
                for (int r = 1; r <= 3; ++r) {
                    for (int f = 6; f <= 8; ++f) T(kWhiteKing)[SquareAt(f, r)] -= 65;
                }
            }
            for (Square s = 1; s <= 64; ++s) {
                if (IsDarkSquare(s)) {
                    T(kBlackBishop)[s] += 8;
                    T(kWhiteBishop)[s] -= 6;
                }
            }
            T(kBlackBishop)[Sq('d', 6)] += 6;
        }
    }
    if (flags & 1) {
        // The b-pawn is drawn forward: from b2 or b3 both squares lose 13, so b4 looks better;
        // once it is on b4 that square loses 11, which favours b5.
        if (Is(b, Sq('b', 2), kWhitePawn) || Is(b, Sq('b', 3), kWhitePawn)) {
            T(kWhiteQueen)[Sq('b', 3)] -= 25;
            T(kWhitePawn)[Sq('a', 4)] -= 12;
            T(kWhitePawn)[Sq('b', 2)] -= 13;
            T(kWhitePawn)[Sq('b', 3)] -= 13;
        } else if (Is(b, Sq('b', 4), kWhitePawn)) {
            T(kWhitePawn)[Sq('b', 4)] -= 11;
        }
        T(kWhiteQueen)[Sq('a', 4)] -= 9;
        T(kBlackQueen)[Sq('b', 6)] -= 9;
        T(kBlackQueen)[Sq('a', 5)] -= 9;
        T(kWhiteRook)[Sq('b', 1)] += 9;
        T(kWhiteRook)[Sq('c', 1)] -= 5;
        T(kBlackPawn)[Sq('c', 6)] += 14;
        T(kBlackPawn)[Sq('b', 7)] += 14;
    } else if (flags & 2) {
        // Bits 1 and 2 exclude each other, as they need D = -1 and D = 1. These are the same edits
        // with ranks mirrored and colours swapped.
        if (Is(b, Sq('b', 7), kBlackPawn) || Is(b, Sq('b', 6), kBlackPawn)) {
            T(kBlackQueen)[Sq('b', 6)] -= 25;
            T(kBlackPawn)[Sq('a', 5)] -= 12;
            T(kBlackPawn)[Sq('b', 7)] -= 13;
            T(kBlackPawn)[Sq('b', 6)] -= 13;
        } else if (Is(b, Sq('b', 5), kBlackPawn)) {
            T(kBlackPawn)[Sq('b', 5)] -= 11;
        }
        T(kBlackQueen)[Sq('a', 5)] -= 9;
        T(kWhiteQueen)[Sq('b', 3)] -= 9;
        T(kWhiteQueen)[Sq('a', 4)] -= 9;
        T(kBlackRook)[Sq('b', 8)] += 9;
        T(kBlackRook)[Sq('c', 8)] -= 5;
        T(kWhitePawn)[Sq('c', 3)] += 14;
        T(kWhitePawn)[Sq('b', 2)] += 14;
    }
}

}  // namespace eval
