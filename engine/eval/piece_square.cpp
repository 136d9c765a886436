/*
 * Fills the piece-square tables in gEval for the position at the root of a search, adjusting base
 * tables to phase, material, king positions and pawn formations. BuildPieceSquareTables clears
 * everything and runs one builder per piece kind, then the root pawn rules. BuildKingCorrections
 * subtracts the finished tables from the endgame ones, so that a score made with root tables can
 * later be shifted towards another phase; it must therefore run afterwards. ApplyPieceValues adds
 * the user's piece weights, and RootPstScore sums the tables over a board.
 */
#include "eval/piece_square.h"

#include "board/values.h"
#include "eval/pst_base_tables.h"
#include "eval/root_pawn_rules.h"
#include "interface/engine_params.h"

namespace eval {

namespace {

using Table = int32_t[kBoardBytes];

// Returns a reference into gEval, so each write through it changes the live table.
Table& T(int code) {
    return gEval.pst[code];
}

void SetWhite(int code, const DiagramTable& base) {
    for (Square s = 1; s <= 64; ++s) T(code)[s] = BaseTableAt(base, s);
}
// Base tables are laid out from White's side, so Black's value for a square is read at the
// mirrored square.
void SetBlack(int code, const DiagramTable& base) {
    for (Square s = 1; s <= 64; ++s) T(code)[s] = BaseTableAt(base, Mirror(s));
}
// The same values for Black's table without mirroring (symmetric or
// deliberately absolute tables).
void SetAbsolute(int code, const DiagramTable& base) {
    for (Square s = 1; s <= 64; ++s) T(code)[s] = BaseTableAt(base, s);
}
// kind serves directly as White's piece code; adding kBlackBit gives Black's.
void SetBoth(int kind, const DiagramTable& base) {
    SetWhite(kind, base);
    SetBlack(kind + kBlackBit, base);
}

bool Is(const uint8_t board[kBoardBytes], Square s, int code) {
    return board[s] == code;
}
bool LightSquare(Square s) {
    return !IsDarkSquare(s);
}

constexpr Square Sq(char file, int rank) {
    return SquareAt(file - 'a' + 1, rank);
}

// The first phase bit that matches decides, and each branch fills both king tables and both pawn
// tables. Later builders only adjust the pawn tables, so a new branch must set them too.
void BuildKings(const uint8_t b[kBoardBytes], uint32_t rootFlags, const RootCensus& c,
                uint32_t phase) {
    EvaluationSetup& e = gEval;
    // Cleared on each build and set only in the middlegame branch; BuildKingCorrections reads them
    // to leave out a correction that is already in the table.
    e.whiteKingOnTransition = e.blackKingOnTransition = false;
    if (phase & kOpening) {
        SetBoth(kKing, kKingMiddlegame);
        // Each flag that is set makes the matching castled square more attractive, by 8 on the
        // g-file and 6 on the c-file.
        if (rootFlags & kWhiteShort) T(kWhiteKing)[kG1] += 8;
        if (rootFlags & kWhiteLong) T(kWhiteKing)[kC1] += 6;
        if (rootFlags & kBlackShort) T(kBlackKing)[kG8] += 8;
        if (rootFlags & kBlackLong) T(kBlackKing)[kC8] += 6;
        SetBoth(kPawn, kPawnMiddlegame);
    } else if (phase & kMiddlegame) {
        // White's king table depends on Black's material: a queen, or at least five rooks, bishops
        // and knights together. Two rooks, two bishops and a knight are enough; one piece less
        // selects the transition table.
        const bool blackHasAttack =
            c.queens[kBlack] > 0 || c.rooks[kBlack] + c.bishops[kBlack] + c.knights[kBlack] >= 5;
        if (blackHasAttack) {
            SetWhite(kWhiteKing, kKingMiddlegame);
            // With the king on g1 behind f2 and a pawn on g2 or g3, g1 gains 6 while h1 and h2
            // lose 6, so stepping into the corner costs 12 more than in the plain table.
            if (Is(b, kG1, kWhiteKing) && Is(b, Sq('f', 2), kWhitePawn) &&
                (Is(b, Sq('g', 2), kWhitePawn) || Is(b, Sq('g', 3), kWhitePawn))) {
                T(kWhiteKing)[kG1] += 6;
                T(kWhiteKing)[kH1] -= 6;
                T(kWhiteKing)[Sq('h', 2)] -= 6;
            }
            if (Is(b, kB1, kWhiteKing) && Is(b, Sq('c', 2), kWhitePawn) &&
                (Is(b, Sq('b', 2), kWhitePawn) || Is(b, Sq('b', 3), kWhitePawn))) {
                T(kWhiteKing)[kB1] += 6;
                T(kWhiteKing)[kA1] -= 6;
                T(kWhiteKing)[Sq('a', 2)] -= 6;
            }
        } else {
            SetWhite(kWhiteKing, kKingTransition);
            e.whiteKingOnTransition = true;
        }
        const bool whiteHasAttack =
            c.queens[kWhite] > 0 || c.rooks[kWhite] + c.bishops[kWhite] + c.knights[kWhite] >= 5;
        if (whiteHasAttack) {
            SetBlack(kBlackKing, kKingMiddlegame);
            if (Is(b, kG8, kBlackKing) && Is(b, Sq('f', 7), kBlackPawn) &&
                (Is(b, Sq('g', 7), kBlackPawn) || Is(b, Sq('g', 6), kBlackPawn))) {
                T(kBlackKing)[kG8] += 6;
                T(kBlackKing)[kH8] -= 6;
                T(kBlackKing)[Sq('h', 7)] -= 6;
            }
            if (Is(b, kB8, kBlackKing) && Is(b, Sq('c', 7), kBlackPawn) &&
                (Is(b, Sq('b', 7), kBlackPawn) || Is(b, Sq('b', 6), kBlackPawn))) {
                T(kBlackKing)[kB8] += 6;
                T(kBlackKing)[kA8] -= 6;
                T(kBlackKing)[Sq('a', 7)] -= 6;
            }
        } else {
            SetBlack(kBlackKing, kKingTransition);
            e.blackKingOnTransition = true;
        }
        SetBoth(kPawn, kPawnMiddlegame);
    } else if (phase & kEndgame) {
        SetBoth(kKing, kKingEndgame);
        SetBoth(kPawn, kPawnEndgame);
    } else if (phase & kWhiteBareKing) {
        // True when Black's pieces are exactly one bishop and one knight, a mate that works only
        // in a corner of the bishop's colour.
        const bool bishopKnight = c.rooks[kBlack] == 0 && c.queens[kBlack] == 0 &&
                                  c.knights[kBlack] == 1 && c.bishops[kBlack] == 1;
        if (!bishopKnight) {
            SetAbsolute(kWhiteKing, kBareKing);
        } else if (c.lastBishopOnDark[kBlack] == 1) {
            SetAbsolute(kWhiteKing, kBareKingVersusBishopKnight);
        } else {
            // SetBlack is used on White's king only for its mirroring: turning the ranks round
            // exchanges the dark and light corners.
            SetBlack(kWhiteKing, kBareKingVersusBishopKnight);  // mirrored: light corners
        }
        SetBlack(kBlackKing, kKingEndgame);
        SetBoth(kPawn, kPawnEndgame);
    } else {  // kBlackBareKing
        const bool bishopKnight = c.rooks[kWhite] == 0 && c.queens[kWhite] == 0 &&
                                  c.knights[kWhite] == 1 && c.bishops[kWhite] == 1;
        if (!bishopKnight) {
            SetAbsolute(kBlackKing, kBareKing);
        } else if (c.lastBishopOnDark[kWhite] == 1) {
            SetAbsolute(kBlackKing, kBareKingVersusBishopKnight);
        } else {
            SetBlack(kBlackKing, kBareKingVersusBishopKnight);
        }
        SetWhite(kWhiteKing, kKingEndgame);
        SetBoth(kPawn, kPawnEndgame);
    }
}

void BuildPawnRule(const uint8_t b[kBoardBytes], bool endgamePhase) {
    // Applies only with White on d4 and Black on d5 outside the endgame phases.
    if (endgamePhase || !Is(b, Sq('d', 4), kWhitePawn) || !Is(b, Sq('d', 5), kBlackPawn)) return;
    // With White on c4 and a Black pawn on c6 or c7, the advance to c5 would end the pressure on
    // d5; it costs 25.
    if (Is(b, Sq('c', 4), kWhitePawn) &&
        (Is(b, Sq('c', 7), kBlackPawn) || Is(b, Sq('c', 6), kBlackPawn))) {
        T(kWhitePawn)[Sq('c', 5)] -= 25;
    }
    if (Is(b, Sq('c', 5), kBlackPawn) &&
        (Is(b, Sq('c', 2), kWhitePawn) || Is(b, Sq('c', 3), kWhitePawn))) {
        T(kBlackPawn)[Sq('c', 4)] -= 25;
    }
}

void BuildQueens(const uint8_t b[kBoardBytes], const RootCensus& c, uint32_t phase,
                 bool endgamePhase) {
    SetBoth(kQueen, endgamePhase ? kQueenEndgame : kQueenMiddlegame);
    if (phase & kOpening) {
        // While the side still has undeveloped pieces in the opening, the queen's home square is
        // worth 15 more, so early queen moves look worse.
        if (c.undeveloped[kWhite] > 0) T(kWhiteQueen)[kD1] += 15;
        if (c.undeveloped[kBlack] > 0) T(kBlackQueen)[kD8] += 15;
    }
    // A queen on b6 would stand in the way of the pawn on b7; the White rule below mirrors this
    // with b2 and b3.
    if (Is(b, Sq('b', 7), kBlackPawn) && Is(b, Sq('c', 5), kBlackPawn)) {
        T(kBlackQueen)[Sq('b', 6)] -= 10;
    }
    if (Is(b, Sq('b', 2), kWhitePawn) && Is(b, Sq('c', 4), kWhitePawn)) {
        T(kWhiteQueen)[Sq('b', 3)] -= 10;
    }
}

void BuildBishops(const uint8_t b[kBoardBytes], uint32_t phase, bool endgamePhase) {
    SetBoth(kBishop, kBishopTable);
    if (phase & kOpening) {
        // In the opening the home squares lose 15 without any condition, so a bishop gains by
        // leaving them.
        T(kWhiteBishop)[kC1] -= 15;
        T(kWhiteBishop)[kF1] -= 15;
        T(kBlackBishop)[kC8] -= 15;
        T(kBlackBishop)[kF8] -= 15;
    } else if (phase & kMiddlegame) {
        // In the middlegame the penalty needs a king that has left e1 and a bishop still at home
        // in the root position.
        if (!Is(b, kE1, kWhiteKing)) {
            if (Is(b, kC1, kWhiteBishop)) T(kWhiteBishop)[kC1] -= 15;
            if (Is(b, kF1, kWhiteBishop)) T(kWhiteBishop)[kF1] -= 15;
        }
        if (!Is(b, kE8, kBlackKing)) {
            if (Is(b, kC8, kBlackBishop)) T(kBlackBishop)[kC8] -= 15;
            if (Is(b, kF8, kBlackBishop)) T(kBlackBishop)[kF8] -= 15;
        }
    }
    for (Square s = 1; s <= 64; ++s) {
        // The same amount on every square leaves the choice of squares unchanged; it only raises
        // the worth of having a bishop.
        T(kWhiteBishop)[s] += 4;
        T(kBlackBishop)[s] += 4;
    }
    if (!endgamePhase) {
        // The king square comes from gEval.census and not from a parameter, so that census must be
        // filled before the tables are built.
        const Square wk = gEval.census.kingSquare[kWhite];
        // Without a pawn on g2 and with the king on files e to h, bishops on light squares are
        // worth more. g2 is light too, so it collects both additions: 4 + 20 = 24 with the bishop
        // on f1, otherwise 8 + 4 = 12.
        if (!Is(b, Sq('g', 2), kWhitePawn) && FileOf(wk) >= 5) {
            const bool onF1 = Is(b, kF1, kWhiteBishop);
            for (Square s = 1; s <= 64; ++s) {
                if (LightSquare(s)) T(kWhiteBishop)[s] += onF1 ? 4 : 8;
            }
            T(kWhiteBishop)[Sq('g', 2)] += onF1 ? 20 : 4;
        }
        const Square bk = gEval.census.kingSquare[kBlack];
        if (!Is(b, Sq('g', 7), kBlackPawn) && FileOf(bk) >= 5) {
            const bool onF8 = Is(b, kF8, kBlackBishop);
            for (Square s = 1; s <= 64; ++s) {
                if (IsDarkSquare(s)) T(kBlackBishop)[s] += onF8 ? 4 : 8;
            }
            T(kBlackBishop)[Sq('g', 7)] += onF8 ? 20 : 4;
        }
    }
    // The Black pawn on c4 holds the pawn on c3 in place, and that pawn shuts the long diagonal of
    // a bishop on b2. The next three rules do the same for g2, b7 and g7.
    if (Is(b, Sq('c', 3), kWhitePawn) && Is(b, Sq('c', 4), kBlackPawn)) {
        T(kWhiteBishop)[Sq('b', 2)] -= 12;
    }
    if (Is(b, Sq('f', 3), kWhitePawn) && Is(b, Sq('f', 4), kBlackPawn)) {
        T(kWhiteBishop)[Sq('g', 2)] -= 10;
    }
    if (Is(b, Sq('c', 6), kBlackPawn) && Is(b, Sq('c', 5), kWhitePawn)) {
        T(kBlackBishop)[Sq('b', 7)] -= 12;
    }
    if (Is(b, Sq('f', 6), kBlackPawn) && Is(b, Sq('f', 5), kWhitePawn)) {
        T(kBlackBishop)[Sq('g', 7)] -= 10;
    }
}

void BuildKnights(const uint8_t b[kBoardBytes], const RootCensus& c, uint32_t phase,
                  bool endgamePhase) {
    SetBoth(kKnight, kKnightTable);
    if (phase & kOpening) {
        T(kWhiteKnight)[kB1] -= 18;
        T(kWhiteKnight)[kG1] -= 18;
        T(kBlackKnight)[kB8] -= 18;
        T(kBlackKnight)[kG8] -= 18;
    }
    // With pawns fixed on d4 and d5, a knight on c3 stands in front of its own c-pawn, so the
    // square loses 20 as long as that pawn is on c2. Black's c6 and c7 work alike.
    if (!endgamePhase && Is(b, Sq('d', 4), kWhitePawn) && Is(b, Sq('d', 5), kBlackPawn)) {
        if (Is(b, Sq('c', 2), kWhitePawn)) T(kWhiteKnight)[Sq('c', 3)] -= 20;
        if (Is(b, Sq('c', 7), kBlackPawn)) T(kBlackKnight)[Sq('c', 6)] -= 20;
    }
    // Knight jumps to the fifth rank cost 10 while the side still has undeveloped pieces.
    if (phase & kOpening) {
        if (c.undeveloped[kWhite] > 0) {
            T(kWhiteKnight)[Sq('g', 5)] -= 10;
            T(kWhiteKnight)[Sq('b', 5)] -= 10;
        }
        if (c.undeveloped[kBlack] > 0) {
            T(kBlackKnight)[Sq('g', 4)] -= 10;
            T(kBlackKnight)[Sq('b', 4)] -= 10;
        }
    }
}

// A rook behind an enemy pawn chain gains nothing from the open-looking file.
void RookBehindPawns(const uint8_t b[kBoardBytes], int rookCode, int enemyPawn, int rank,
                     int step) {
    // rank: the rank of the rule's squares (6 for White's table, 3 for Black's);
    // step: +8 towards the enemy's back rank.
    const Square b6 = Sq('b', rank), g6 = Sq('g', rank);
    const Square a6 = Sq('a', rank), h6 = Sq('h', rank);
    // Names follow White's case; for Black the same variables lie on rank 3 and step is -8. With
    // Black pawns on b6 and a7 the value of a6 becomes 0, with b6 and a5 it becomes -10.
    if (Is(b, b6, enemyPawn)) {
        if (Is(b, a6 + step, enemyPawn)) {
            T(rookCode)[a6] = 0;
        } else if (Is(b, a6 - step, enemyPawn)) {
            T(rookCode)[a6] = -10;
        }
    }
    if (Is(b, g6, enemyPawn)) {
        if (Is(b, h6 + step, enemyPawn)) {
            T(rookCode)[h6] = 0;
        } else if (Is(b, h6 - step, enemyPawn)) {
            T(rookCode)[h6] = -10;
        }
    }
    // Needs pawns on both sides of s and one straight beyond it: Black pawns on b6, d6 and c7 set
    // c6 to 0. The range b to g keeps s - 1 and s + 1 on the same rank.
    for (Square s = b6; s <= g6; ++s) {
        if (Is(b, s + step, enemyPawn) && Is(b, s - 1, enemyPawn) && Is(b, s + 1, enemyPawn)) {
            // The value is replaced, not adjusted, so this must run after the base table has been
            // set and, in the endgame, halved.
            T(rookCode)[s] = 0;
        }
    }
}

void BuildRooks(const uint8_t b[kBoardBytes], const RootCensus& c, bool endgamePhase) {
    if (endgamePhase) {
        SetBoth(kRook, kRookEndgame);
        // Fewer than four enemy pawns halve the whole endgame table for the rook; odd values round
        // towards zero.
        if (c.pawns[kBlack] < 4) {
            for (Square s = 1; s <= 64; ++s) T(kWhiteRook)[s] /= 2;
        }
        if (c.pawns[kWhite] < 4) {
            for (Square s = 1; s <= 64; ++s) T(kBlackRook)[s] /= 2;
        }
    } else {
        SetBoth(kRook, kRookMiddlegame);
    }
    RookBehindPawns(b, kWhiteRook, kBlackPawn, 6, 8);
    RookBehindPawns(b, kBlackRook, kWhitePawn, 3, -8);
    if (!endgamePhase) {
        const Square wk = c.kingSquare[kWhite], bk = c.kingSquare[kBlack];
        // A king on f1 or g1 can shut in its own rook, so h1 and g1 lose 20 and h2 loses 8. The
        // other three cases are the same pattern for the queenside and for Black.
        if (wk == kG1 || wk == kF1) {
            T(kWhiteRook)[kH1] -= 20;
            T(kWhiteRook)[kG1] -= 20;
            T(kWhiteRook)[Sq('h', 2)] -= 8;
        }
        if (wk == kB1 || wk == kC1) {
            T(kWhiteRook)[kA1] -= 20;
            T(kWhiteRook)[kB1] -= 20;
            T(kWhiteRook)[Sq('a', 2)] -= 8;
        }
        if (bk == kG8 || bk == kF8) {
            T(kBlackRook)[kH8] -= 20;
            T(kBlackRook)[kG8] -= 20;
            T(kBlackRook)[Sq('h', 7)] -= 8;
        }
        if (bk == kB8 || bk == kC8) {
            T(kBlackRook)[kA8] -= 20;
            T(kBlackRook)[kB8] -= 20;
            T(kBlackRook)[Sq('a', 7)] -= 8;
        }
    }
}

}  // namespace

void BuildPieceSquareTables(const uint8_t board[kBoardBytes], int rootSide, uint32_t rootFlags,
                            const RootCensus& census, uint32_t phaseFlags) {
    // The builders add to and subtract from the tables, so values from an earlier root must be
    // gone before they start.
    for (auto& table : gEval.pst) {
        for (int32_t& v : table) v = 0;
    }
    const bool endgamePhase = (phaseFlags & kEndgamePhaseMask) != 0;
    // Must come before BuildPawnRule, because it writes the pawn tables that the rule then lowers.
    BuildKings(board, rootFlags, census, phaseFlags);
    BuildPawnRule(board, endgamePhase);
    BuildQueens(board, census, phaseFlags, endgamePhase);
    BuildBishops(board, phaseFlags, endgamePhase);
    BuildKnights(board, census, phaseFlags, endgamePhase);
    BuildRooks(board, census, endgamePhase);
    ApplyRootPawnRules(board, census, phaseFlags);
    DetectOpeningPatterns(board, census, phaseFlags, rootSide);
}

void BuildKingCorrections() {
    EvaluationSetup& e = gEval;
    KingCorrections& k = e.kingCorrections;
    // Cleared first, since the blocks below skip fields: king differences that do not apply must
    // read as zero.
    k = {};
    if (!e.rootIsEndgamePhase()) {
        for (Square s = 1; s <= 64; ++s) {
            // A king already on the transition table needs no step towards it, so its difference
            // stays zero.
            if (!e.whiteKingOnTransition) {
                k.whiteKingToTransition[s] = BaseTableAt(kKingTransition, s) - T(kWhiteKing)[s];
            }
            if (!e.blackKingOnTransition) {
                k.blackKingToTransition[s] =
                    BaseTableAt(kKingTransition, Mirror(s)) - T(kBlackKing)[s];
            }
            // The difference of two base tables, independent of root adjustments such as the bonus
            // on g1; adding it to the root table keeps those.
            k.whiteKingToVariant[s] =
                BaseTableAt(kKingMiddlegameVariant, s) - BaseTableAt(kKingMiddlegame, s);
            k.blackKingToVariant[s] = BaseTableAt(kKingMiddlegameVariant, Mirror(s)) -
                                      BaseTableAt(kKingMiddlegame, Mirror(s));
        }
    }
    for (Square s = 1; s <= 64; ++s) {
        // Root value plus difference gives the plain endgame value, so root adjustments vanish on
        // the way. If c5 was lowered by 25 for White's pawns, its difference is 25 higher.
        // ScorePawnsOfSide sums the two pawn arrays into the endgame correction.
        k.whiteKingToEndgame[s] = BaseTableAt(kKingEndgame, s) - T(kWhiteKing)[s];
        k.blackKingToEndgame[s] = BaseTableAt(kKingEndgame, Mirror(s)) - T(kBlackKing)[s];
        k.whitePawnToEndgame[s] = BaseTableAt(kPawnEndgame, s) - T(kWhitePawn)[s];
        k.blackPawnToEndgame[s] = BaseTableAt(kPawnEndgame, Mirror(s)) - T(kBlackPawn)[s];
    }
}

void ApplyPieceValues() {
    const EngineParams& p = engineParams;
    const bool endgame = gEval.rootIsEndgamePhase();
    struct Option {
        int kind;
        int32_t normal, endgame, value;
    };
    const Option options[5] = {
        {kPawn, p.weightPawn, p.weightPawnEndgame, 100},
        {kKnight, p.weightKnight, p.weightKnightEndgame, 325},
        {kBishop, p.weightBishop, p.weightBishopEndgame, 325},
        {kRook, p.weightRook, p.weightRookEndgame, 541},
        {kQueen, p.weightQueen, p.weightQueenEndgame, 1055},
    };
    for (const Option& o : options) {
        // The weights are percentages, and the phase of the root decides which of the two applies.
        const int32_t pct = endgame ? o.endgame : o.normal;
        if (pct == 100) continue;
        // Only the deviation from 100 percent is added: a knight at 110 gives 10 * 325 / 100 = 32
        // after truncation. If this ran before BuildKingCorrections, the pawn differences would
        // absorb the pawn shift and cancel it.
        const int32_t shift = (pct - 100) * o.value / 100;
        for (Square s = 1; s <= 64; ++s) {
            T(o.kind)[s] += shift;
            T(o.kind + kBlackBit)[s] += shift;
        }
    }
}

int32_t RootPstScore(const uint8_t board[kBoardBytes], int side) {
    int32_t sum[2] = {0, 0};
    for (Square s = 1; s <= 64; ++s) {
        const int code = board[s];
        if (code == kEmpty) continue;
        sum[ColourOf(code)] += T(code)[s];
    }
    // pawnTableCorrection is kept from White's side, so it changes sign when the score is wanted
    // for Black.
    const int32_t correction =
        side == kWhite ? gEval.pawnTableCorrection : -gEval.pawnTableCorrection;
    // The result is from the view of side; calling it for the other side gives the same number
    // with the opposite sign.
    return sum[side] - sum[1 - side] + correction;
}

}  // namespace eval
