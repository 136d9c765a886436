/*
 * Turns the pawns of a board into one cached record of scores, bit sets and flags, and values
 * single passed pawns against the pieces around them. ProbePawnHash looks up a slot by the pawn
 * key and calls ComputePawnEntry when the lock differs. That function first takes a census, then
 * builds a relative view per side, scores each pawn through it, and finishes with terms that need
 * both sides. Its results also depend on gEval, so the root set-up must be in place first and an
 * entry holds only under that set-up. Stored scores are kept from White's side, while
 * PassedPawnDynamics answers from the pawn owner's side.
 */
#include "eval/pawn_structure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/board_scan.h"
#include "eval/eval_setup.h"
#include "eval/table_lookup.h"
#include "interface/engine_params.h"
#include "search/hash_tables.h"

namespace eval {

// The table has only non-negative indices, so a negative difference is looked up by its size and
// the sign turned: 3 gives -9 and -3 gives 9.
int32_t PawnMajority(int d) {
    return d >= 0 ? Clamped(kPawnMajority, d) : -Clamped(kPawnMajority, -d);
}

PawnFileView MakePawnFileView(const PawnHashEntry& e, int side) {
    // Files 1 to 8 as eight-byte words; Black's ranks are turned round in all
    // eight bytes at once (9 - x never borrows, x <= 9).
    auto load = [](const uint8_t* bytes) {
        // Starting at bytes + 1 skips index 0, so the word holds files 1 to 8. That address need
        // not be aligned for a 64-bit read, which is why memcpy is used instead of a pointer cast.
        uint64_t w;
        std::memcpy(&w, bytes + 1, sizeof w);
        return w;
    };
    auto store = [](int8_t* bytes, uint64_t w) { std::memcpy(bytes + 1, &w, sizeof w); };
    constexpr uint64_t kNines = 0x0909090909090909ull;
    PawnFileView v;
    // store() writes only indices 1 to 8, so the sentinels at 0 and 9 are set by hand. They hold
    // the same values as a file without pawns: count 0, rearmost 9, farthest 0.
    v.own[0] = v.own[9] = v.enemy[0] = v.enemy[9] = 0;
    v.ownRearmost[0] = v.ownRearmost[9] = 9;
    v.enemyFarthest[0] = v.enemyFarthest[9] = 0;
    if (side == kWhite) {
        store(v.own, load(e.whiteFilePawns));
        store(v.enemy, load(e.blackFilePawns));
        store(v.ownRearmost, load(e.whiteLowest));
        store(v.enemyFarthest, load(e.blackHighest));
    } else {
        // Black's rearmost pawn is the one on the highest absolute rank. With blackHighest 7 the
        // relative rank is 9 - 7 = 2, and a White pawn whose lowest rank is 3 becomes an enemy
        // pawn at relative rank 6.
        store(v.own, load(e.blackFilePawns));
        store(v.enemy, load(e.whiteFilePawns));
        // A file without pawns (highest 0, lowest 9) gives 9 and 0.
        store(v.ownRearmost, kNines - load(e.blackHighest));
        store(v.enemyFarthest, kNines - load(e.whiteLowest));
    }
    return v;
}

namespace {

// The pawn view of a side with the codes and signs its terms need.
struct SideView : PawnFileView {
    int side;
    int sign;  // +1 White, -1 Black: scores are kept from White's side
    // Step in square numbers to the square straight ahead; a rank is eight squares wide.
    int forward;
    int ownPawn, enemyPawn;
};

// The function is its own inverse, so AbsSquare can use it to go from a relative rank back to a
// real one.
int Relative(int side, int rank) {
    return side == kWhite ? rank : 9 - rank;
}
Square AbsSquare(int side, int file, int relRank) {
    return SquareAt(file, Relative(side, relRank));
}
bool OnBoard(int file, int rank) {
    return file >= 1 && file <= 8 && rank >= 1 && rank <= 8;
}
// The board test comes first, so callers may pass file 0 or 9 or a rank past the edge and simply
// get false; the board is then not read.
bool PawnAt(const uint8_t board[kBoardBytes], int side, int code, int file, int relRank) {
    return OnBoard(file, relRank) && board[AbsSquare(side, file, relRank)] == code;
}

SideView MakeView(const PawnHashEntry& e, int side) {
    SideView v;
    static_cast<PawnFileView&>(v) = MakePawnFileView(e, side);
    v.side = side;
    v.sign = side == kWhite ? 1 : -1;
    v.forward = side == kWhite ? 8 : -8;
    v.ownPawn = PieceOf(side, kPawn);
    v.enemyPawn = PieceOf(1 - side, kPawn);
    return v;
}

// Gives the one or two squares a pawn on s attacks. The file tests stop a rook pawn from wrapping:
// for a pawn on a4, ahead - 1 would be h4.
uint64_t PawnAttackSet(Square s, int side) {
    uint64_t set = 0;
    const int f = FileOf(s);
    const Square ahead = side == kWhite ? s + 8 : s - 8;
    if (ahead < 1 || ahead > 64) return 0;
    if (f > 1) set |= SquareBit(ahead - 1);
    if (f < 8) set |= SquareBit(ahead + 1);
    return set;
}

// Weighted sums of ranks and files. Dividing by weight later gives a mean square, so a pawn added
// several times pulls the mean towards itself.
struct Sums {
    int rank = 0, file = 0, weight = 0;
    void Add(Square s, int times) {
        rank += RankOf(s) * times;
        file += FileOf(s) * times;
        weight += times;
    }
};

int32_t Half(int32_t v) {
    return v / 2;
}

// Step 3 of the entry for every pawn of one side.
void ScorePawnsOfSide(const uint8_t board[kBoardBytes], PawnHashEntry& e, const SideView& v,
                      uint64_t pawns, Sums& centroid, int& spread) {
    // The local sums below are kept from the pawn owner's side and turned to White's side once,
    // after the loop.
    const EvaluationSetup& g = gEval;
    const int side = v.side, sign = v.sign;
    const bool middlegame = (g.phaseFlags & kMiddlegame) != 0;
    const bool endgame = (g.phaseFlags & kEndgame) != 0;
    const PassedPawnTables& t = g.passedPawns;
    const int32_t* toEndgame = side == kWhite ? g.kingCorrections.whitePawnToEndgame
                                              : g.kingCorrections.blackPawnToEndgame;
    // These references let one loop serve both colours. The bishop-pair term goes to the pawns'
    // owner, but the rook term goes to the opponent, whose rooks profit from weak pawns on
    // half-open files.
    uint64_t& passedSet = side == kWhite ? e.whitePassed : e.blackPassed;
    uint64_t& weakSet = side == kWhite ? e.whiteWeak : e.blackWeak;
    uint64_t& attacks = side == kWhite ? e.whiteAttacks : e.blackAttacks;
    uint8_t* nonPassed = side == kWhite ? e.whiteNonPassedOnColour : e.blackNonPassedOnColour;
    int8_t& ownBishopPair = side == kWhite ? e.whiteBishopPairBonus : e.blackBishopPairBonus;
    int8_t& enemyRookBonus = side == kWhite ? e.blackRookBonus : e.whiteRookBonus;
    int mg = 0, correction = 0, ending = 0, bishopPair = 0, rookBonus = 0;

    // Adds a value of a middlegame/endgame table pair the way the root phase wants it.
    auto addPhased = [&](int32_t mid, int32_t end) {
        // At a middlegame root, mg takes the middlegame value and correction the difference, so
        // the two together give the endgame value. With 20 and 50, mg gets 20 and correction 30.
        // At other roots the endgame value goes straight into mg.
        if (middlegame) {
            mg += mid;
            correction += end - mid;
        } else {
            mg += end;
        }
    };

    // Each round clears the lowest set bit. Bit 0 is square 1, hence the + 1 after counting
    // trailing zeros.
    for (; pawns; pawns &= pawns - 1) {
        const Square s = __builtin_ctzll(pawns) + 1;
        const int f = FileOf(s);
        const int r = Relative(side, RankOf(s));
        // Sums what the pawn's square gains or loses when the root pawn table is exchanged for the
        // endgame one; BuildKingCorrections must have filled these differences before.
        correction += toEndgame[s];
        attacks |= PawnAttackSet(s, side);
        centroid.Add(s, 1);

        // With several own pawns on the file, the rearmost one is not counted as passed, since a
        // pawn of its own stands in its way.
        const bool rearmostOfSeveral = v.own[f] >= 2 && v.ownRearmost[f] == r;
        // An enemy pawn level with this one or behind it can no longer stop it, hence <= r. For a
        // White pawn on e5, a Black pawn on d5 does no harm but one on d6 does. While the opening
        // flag is set no pawn counts as passed.
        const bool passed = (g.phaseFlags & kOpening) == 0 && v.enemyFarthest[f] <= r &&
                            v.enemyFarthest[f - 1] <= r && v.enemyFarthest[f + 1] <= r &&
                            !rearmostOfSeveral;
        if (passed) {
            passedSet |= SquareBit(s);
            if (side == kWhite && r >= 6) e.flags |= 16;
            // With the single count above, a passed pawn weighs 5 in the centroid: four times its
            // own square and once its promotion square.
            centroid.Add(AbsSquare(side, f, 8), 1);
            centroid.Add(s, 3);
            // The counter was filled with all pawns of this colour of square before the loop, and
            // each pawn takes off at most one, so it cannot drop below zero.
            --nonPassed[IsDarkSquare(s) ? 1 : 0];
            bishopPair += 10;
            // The + 1 keeps 0 free for a side without passed pawns: a passer on the average file
            // already gives 1. averageFile must be set before this runs.
            spread = std::max(spread, std::abs(f - e.averageFile) + 1);
            addPhased(t.passed[0][r], t.passed[1][r]);
            if (r >= 4) {
                const bool defended = PawnAt(board, side, v.ownPawn, f - 1, r - 1) ||
                                      PawnAt(board, side, v.ownPawn, f + 1, r - 1);
                if (defended) {
                    // The pawn-ending score gets 24 in any phase. The further 10 goes into mg at
                    // an endgame root and otherwise waits in the endgame correction.
                    ending += 24;
                    if (endgame) {
                        mg += 10;
                    } else {
                        correction += 10;
                    }
                }
                // Only the neighbour on the next higher file is examined, so a pair is scored
                // once, by its lower-file pawn. The limit keeps f + 2 at 9 or below, the last
                // sentinel.
                if (f <= 7) {
                    // This pawn is passed, so its own file and the partner's are already known to
                    // be clear. Testing f + 2 settles whether the partner is passed as well.
                    if (PawnAt(board, side, v.ownPawn, f + 1, r) && v.enemyFarthest[f + 2] <= r) {
                        addPhased(t.connected[0][r], t.connected[1][r]);
                    } else if (PawnAt(board, side, v.ownPawn, f + 1, r + 1) &&
                               v.enemyFarthest[f + 2] <= r + 1) {
                        // A partner one rank ahead earns half the value for this pawn's rank. Its
                        // far file may hold an enemy pawn up to the partner's own rank, hence r +
                        // 1.
                        addPhased(Half(t.connected[0][r]), Half(t.connected[1][r]));
                    } else if (PawnAt(board, side, v.ownPawn, f + 1, r - 1) && r >= 5 &&
                               v.enemyFarthest[f + 1] < r && v.enemyFarthest[f + 2] <= r - 1) {
                        // With the partner one rank behind, the value is read at the partner's
                        // rank. The limit r >= 5 keeps that index at 4 or more, the lowest rank
                        // the other two cases use.
                        addPhased(Half(t.connected[0][r - 1]), Half(t.connected[1][r - 1]));
                    }
                }
            }
        }

        // Doubled.
        if (v.own[f] > 1) {
            // Each pawn on the file pays, so a doubled pair costs 14 in all, and on a file without
            // enemy pawns 18.
            mg -= 7;
            if (v.enemy[f] == 0) {
                mg -= 2;
                rookBonus -= 2;
            }
            // No own pawn on either neighbour file: each doubled pawn here costs 15 more, and
            // another 5 when the enemy has pawns on this file but none beside it.
            if (v.own[f - 1] == 0 && v.own[f + 1] == 0) {
                mg -= 15;
                if (v.enemy[f] > 0 && v.enemy[f - 1] == 0 && v.enemy[f + 1] == 0) {
                    mg -= 5;
                }
            }
        }

        // Weak: no neighbour pawn level with it or one rank behind.
        const bool supported = v.ownRearmost[f - 1] == r || v.ownRearmost[f - 1] == r - 1 ||
                               v.ownRearmost[f + 1] == r || v.ownRearmost[f + 1] == r - 1;
        // The sentinel value 9 matches neither r nor r - 1, so a rook pawn can only be supported
        // from its one real neighbour file.
        if (!supported) {
            weakSet |= SquareBit(s);
            if (side == kWhite && r < 4) e.flags |= 32;
            centroid.Add(s, 1);
            mg += kWeakPawnByFile[f];
            // Stays true when each neighbour file on the board holds enemy pawns and none of them
            // stands ahead of this pawn. A White pawn on e4 with Black pawns on d3 and f3 loses
            // 25; with d4 in place of d3 it loses 12.
            bool fixed = true;
            bool levelNeighbour = false;
            for (int nf : {f - 1, f + 1}) {
                if (nf < 1 || nf > 8) continue;
                if (v.enemy[nf] == 0 || v.enemyFarthest[nf] > r) fixed = false;
                if (v.enemy[nf] > 0 && v.enemyFarthest[nf] == r) levelNeighbour = true;
            }
            if (fixed) mg += levelNeighbour ? -12 : -25;
            // A pawn never stands on its last rank, so the square ahead is on the board.
            const Square front = s + v.forward;
            if (board[front] != v.enemyPawn) {
                // Enemy pawns two ranks ahead on the neighbour files guard the square in front.
                // Against a weak White pawn on e4, Black pawns on d6 and f6 both cover e5 and cost
                // 20.
                const int attackers = PawnAt(board, side, v.enemyPawn, f - 1, r + 2) +
                                      PawnAt(board, side, v.enemyPawn, f + 1, r + 2);
                mg -= 10 * attackers;
                if (attackers > 0 && r <= 3) {
                    mg -= 4;
                    if (v.enemy[f] == 0) rookBonus -= 5;
                }
            } else {
                mg -= 2;
            }
            if (v.enemy[f] == 0) {
                mg -= 2;
                rookBonus -= 7;
            }
        }
    }
    // Adds to the entry instead of assigning, because the function runs once per colour on the
    // same cleared entry.
    e.mgScore = static_cast<int16_t>(e.mgScore + sign * mg);
    e.endgameCorrection = static_cast<int16_t>(e.endgameCorrection + sign * correction);
    e.pawnEndingScore = static_cast<int16_t>(e.pawnEndingScore + sign * ending);
    ownBishopPair = static_cast<int8_t>(ownBishopPair + sign * bishopPair);
    enemyRookBonus = static_cast<int8_t>(enemyRookBonus + sign * rookBonus);
}

// A pawn of `side` walks up its file from its rearmost pawn while the square
// ahead is free of enemy pawns and it stays below rank 6; an enemy pawn
// diagonally ahead on `cancelFile` on the way stops the storm.
bool StormWalkClear(const uint8_t board[kBoardBytes], int side, int file, int startRank,
                    int cancelFile) {
    const int enemyPawn = PieceOf(1 - side, kPawn);
    // The cancelling pawn is looked for before the stop test, so one level with the final square
    // still counts. From rank 2 on an open file the ranks 3 to 6 are tested. The loop ends by
    // itself once r + 1 reaches 6.
    for (int r = startRank;; ++r) {
        if (PawnAt(board, side, enemyPawn, cancelFile, r + 1)) return false;
        if (r + 1 >= 6 || PawnAt(board, side, enemyPawn, file, r + 1)) return true;
    }
}

// Storm flag of a side on one wing: rookFile a or h, knightFile b or g.
bool StormFlag(const uint8_t board[kBoardBytes], const SideView& v, int rookFile, int knightFile) {
    const int inner = rookFile == 1 ? 3 : 6;  // the c- or f-file
    // Both files need an own pawn, because an empty file has rearmost rank 9 and the walk would
    // have no real start. At least one enemy pawn must also stand on the two files.
    if (v.own[rookFile] == 0 || v.own[knightFile] == 0) return false;
    if (v.enemy[rookFile] == 0 && v.enemy[knightFile] == 0) return false;
    const int enemyPawn = v.enemyPawn;
    // Both wings run the same three tests in a different order. The tests only read the board and
    // all must pass, so the order does not change the result.
    if (rookFile == 1) {
        if (!StormWalkClear(board, v.side, rookFile, v.ownRearmost[rookFile], knightFile)) {
            return false;
        }
        if (PawnAt(board, v.side, enemyPawn, inner, v.ownRearmost[knightFile] + 1)) return false;
        return StormWalkClear(board, v.side, knightFile, v.ownRearmost[knightFile], rookFile);
    }
    // Kingside: the g-pawn is tested against the f-file at its start, then
    // against the h-file as it walks; the h-pawn against the g-file.
    if (PawnAt(board, v.side, enemyPawn, inner, v.ownRearmost[knightFile] + 1)) return false;
    if (!StormWalkClear(board, v.side, knightFile, v.ownRearmost[knightFile], rookFile)) {
        return false;
    }
    return StormWalkClear(board, v.side, rookFile, v.ownRearmost[rookFile], knightFile);
}

enum class Centre { Open, SemiOpen, Closed };

// rams: the White pawns on ranks 2 to 6 with a Black pawn straight ahead.
Centre ClassifyCentre(uint64_t rams, const PawnHashEntry& e) {
    auto ram = [&](int f) {
        // The constant marks the first file in all eight ranks, and the shift moves it to file f.
        // Several rams on one file still count as 1.
        return (rams & (uint64_t{0x0101010101010101} << (f - 1))) != 0 ? 1 : 0;
    };
    // R counts the d- and e-files with a ram, A those from c to f. n, nc and nf count pawns of
    // both colours on d-e, c-e and d-f.
    const int R = ram(4) + ram(5);
    const int A = ram(3) + R + ram(6);
    const int n = e.filePawns[4] + e.filePawns[5];
    const int nc = n + e.filePawns[3];
    const int nf = n + e.filePawns[6];
    // Rams on d4/d5 and e4/e5 give A = 2 and n = 4, so nc and nf are at least 4 and the centre is
    // closed whatever the outer files hold.
    if (A > 1 && nc >= 4 && nf >= 4) return Centre::Closed;
    if (n > 2) {
        if (n < 4 && A == 0) return (nc < 5 || nf < 5) ? Centre::Open : Centre::SemiOpen;
        if (nc >= 4 && nf >= 4) {
            // A is 0 or 1 here, since the first test has already returned for larger values with
            // these counts. Four pawns on c-e then give an open or semi-open centre, with any d-
            // or e-file ram ruling out open.
            if (nc < 5 && A < 2) {
                return ((nf < 5 || A != 1) && R == 0) ? Centre::Open : Centre::SemiOpen;
            }
            if (nf > 4 || A > 1) return Centre::Closed;
            return ((nc < 5 || A != 1) && R == 0) ? Centre::Open : Centre::SemiOpen;
        }
        return (n < 3 || R == 0) ? Centre::Open : Centre::SemiOpen;
    }
    // With two or fewer pawns on the d- and e-files the centre is open, unless exactly two remain,
    // some ram exists from c to f, and both wider counts reach 4.
    return (n == 2 && A >= 1 && nc >= 4 && nf >= 4) ? Centre::SemiOpen : Centre::Open;
}

// Scores only positions where the sides differ by exactly one pawn, positive when White has fewer.
// Swapping colours flips the sign. A passed pawn of the side with more pawns shrinks the value: 1
// against 2 gives 34, or 17 if Black has a passer.
int32_t MinorPawnBonus(int wp, int bp, bool whitePasser, bool blackPasser) {
    if (wp >= 4) return 0;
    if (wp == 0 && bp == 1) return 34;
    if (wp == 1 && bp == 0) return -34;
    if (wp == 1 && bp == 2) return blackPasser ? 17 : 34;
    if (wp == 2 && bp == 1) return whitePasser ? -17 : -34;
    if (wp == 2 && bp == 3) return blackPasser ? 7 : 17;
    if (wp == 3 && bp == 2) return whitePasser ? -7 : -17;
    return 0;
}

}  // namespace

void ComputePawnEntry(const uint8_t board[kBoardBytes], PawnHashEntry& e) {
    const EvaluationSetup& g = gEval;
    // 1., 2. Census.
    std::memset(&e, 0, sizeof e);
    // 9 lies above every real rank, so the first pawn found always lowers it. blackHighest needs
    // no such step because zero already means none.
    for (int f = 0; f <= 9; ++f) e.whiteLowest[f] = 9;
    // Everything here (and in the per-pawn step) only adds up, so the pawns
    // are visited from bit sets instead of a scan of all 64 squares.
    const uint64_t whitePawns = SquaresHolding(board, kWhitePawn);
    const uint64_t blackPawns = SquaresHolding(board, kBlackPawn);
    int fileSum = 0;
    for (uint64_t set = whitePawns; set; set &= set - 1) {
        const Square s = __builtin_ctzll(set) + 1;
        const int f = FileOf(s), r = RankOf(s);
        const int colour = IsDarkSquare(s) ? 1 : 0;
        ++e.filePawns[f];
        fileSum += f;
        ++e.whiteFilePawns[f];
        ++e.whiteCount;
        ++e.whiteOnColour[colour];
        if (r < e.whiteLowest[f]) e.whiteLowest[f] = static_cast<uint8_t>(r);
        // A ram is counted for both colours, each under its own pawn's square. With pawns on e4
        // and e5, White's light counter and Black's dark counter go up.
        if (board[s + 8] == kBlackPawn) ++e.whiteRams[colour];
    }
    for (uint64_t set = blackPawns; set; set &= set - 1) {
        const Square s = __builtin_ctzll(set) + 1;
        const int f = FileOf(s), r = RankOf(s);
        const int colour = IsDarkSquare(s) ? 1 : 0;
        ++e.filePawns[f];
        fileSum += f;
        ++e.blackFilePawns[f];
        ++e.blackCount;
        ++e.blackOnColour[colour];
        if (r > e.blackHighest[f]) e.blackHighest[f] = static_cast<uint8_t>(r);
        if (board[s - 8] == kWhitePawn) ++e.blackRams[colour];
    }
    const int total = e.whiteCount + e.blackCount;
    // Integer division rounds down, so pawns on c and d average to file 3. Without pawns the value
    // is 0, which also avoids dividing by zero.
    e.averageFile = total ? static_cast<uint8_t>(fileSum / total) : 0;
    for (int c = 0; c < 2; ++c) {
        e.whiteNonPassedOnColour[c] = e.whiteOnColour[c];
        e.blackNonPassedOnColour[c] = e.blackOnColour[c];
    }

    // 3. Every pawn.
    const SideView white = MakeView(e, kWhite);
    // The views are copies of the census arrays, so they must be made after the counts are
    // complete.
    const SideView black = MakeView(e, kBlack);
    // One centroid collects the pawns of both colours, while the spread is kept per side for the
    // outside-passer comparison.
    Sums centroid;
    int spread[2] = {0, 0};
    ScorePawnsOfSide(board, e, white, whitePawns, centroid, spread[kWhite]);
    ScorePawnsOfSide(board, e, black, blackPawns, centroid, spread[kBlack]);

    // 4. Isolated pawns and open files.
    for (int f = 1; f <= 8; ++f) {
        // Adds the file's whole pawn count, so doubled pawns without neighbours count as two. The
        // sentinels make the a- and h-files work without a special case.
        if (white.own[f - 1] == 0 && white.own[f + 1] == 0) {
            e.whiteIsolated = static_cast<uint8_t>(e.whiteIsolated + white.own[f]);
        }
        if (black.own[f - 1] == 0 && black.own[f + 1] == 0) {
            e.blackIsolated = static_cast<uint8_t>(e.blackIsolated + black.own[f]);
        }
        if (e.filePawns[f] == 0) ++e.openFiles;
    }
    // From here to the end the running score lives in mg, and the entry's field is written back
    // only once; code added in between must change mg.
    int mg = e.mgScore;
    mg += Clamped(kIsolatedPawns, e.whiteIsolated) - Clamped(kIsolatedPawns, e.blackIsolated);
    // Black's bonus is also kept from White's side, so adding a negative value helps Black:
    // White's isolated pawns favour Black's bishop pair.
    e.blackBishopPairBonus =
        static_cast<int8_t>(e.blackBishopPairBonus + Clamped(kIsolatedBishopPair, e.whiteIsolated));
    e.whiteBishopPairBonus =
        static_cast<int8_t>(e.whiteBishopPairBonus - Clamped(kIsolatedBishopPair, e.blackIsolated));

    // 5. Majority.
    mg += PawnMajority(e.whiteCount - e.blackCount);

    // 6. Centre of gravity.
    if (centroid.weight > 0) {
        // Turns the mean rank and file into a square number. Rank 4 and file 5 give 4 * 8 + 5 - 8
        // = 29, which is e4.
        e.centroid = static_cast<uint8_t>((centroid.rank / centroid.weight) * 8 +
                                          centroid.file / centroid.weight - 8);
    }

    // 7. One wing.
    int queenside = 0, kingside = 0;
    for (int f = 1; f <= 8; ++f) (f <= 4 ? queenside : kingside) += e.filePawns[f];
    e.oneWing = (total >= 2 && (queenside == 0 || kingside == 0)) ? 1 : 0;

    // 8. Outside passers.
    int correction = e.endgameCorrection;
    int ending = e.pawnEndingScore;
    const bool endgamePhase = (g.phaseFlags & kEndgame) != 0;
    if (e.whiteCount >= 2 && e.blackCount >= 2) {
        // Compares how far each side's most distant passer stands from the average file. Spreads
        // of 4 and 1 give d = 3 and add 4 * 3 + 45 = 57 to the pawn-ending score.
        const int d = spread[kWhite] - spread[kBlack];
        if (d > 0) {
            if (endgamePhase) {
                mg += 12;
            } else if (e.blackPassed != 0) {
                correction += 12;
            } else {
                mg += 4;
                correction += 8;
            }
            ending += 4 * d + 45;
        } else if (d < 0) {
            if (endgamePhase) {
                mg -= 12;
            } else if (e.whitePassed != 0) {
                correction -= 12;
            } else {
                mg -= 4;
                correction -= 8;
            }
            ending += 4 * d - 45;
        }
    }

    // 9. Minor piece against pawns.
    e.minorPawnBonus = static_cast<int8_t>(
        MinorPawnBonus(e.whiteCount, e.blackCount, e.whitePassed != 0, e.blackPassed != 0));

    // 10. Outposts: centre squares no enemy pawn can ever attack.
    for (int r = 3; r <= 6; ++r) {
        for (int f = 3; f <= 6; ++f) {
            const Square s = SquareAt(f, r);
            // Black pawns move down the board, so those at rank r or below on the neighbour files
            // can never attack a square on rank r. Files without pawns pass through their 0 and 9
            // markers.
            const bool whiteSafe = e.blackHighest[f - 1] <= r && e.blackHighest[f + 1] <= r;
            const bool blackSafe = e.whiteLowest[f - 1] >= r && e.whiteLowest[f + 1] >= r;
            if (r >= 4 && whiteSafe) e.whiteOutposts |= SquareBit(s);
            if (r <= 5 && blackSafe) e.blackOutposts |= SquareBit(s);
        }
    }

    // 11. Storms.
    if (StormFlag(board, white, 1, 2)) e.flags |= 1;
    if (StormFlag(board, black, 1, 2)) e.flags |= 2;
    if (StormFlag(board, white, 8, 7)) e.flags |= 4;
    if (StormFlag(board, black, 8, 7)) e.flags |= 8;
    if (e.whiteFilePawns[1] + e.whiteFilePawns[2] >= 3) mg -= 14;
    if (e.whiteFilePawns[7] + e.whiteFilePawns[8] >= 3) mg -= 14;
    if (e.blackFilePawns[1] + e.blackFilePawns[2] >= 3) mg += 14;
    if (e.blackFilePawns[7] + e.blackFilePawns[8] >= 3) mg += 14;

    // 12. Centre type.
    const bool preferOpen = engineParams.preferOpenPositions;
    // mg is kept from White's side, so the dislike of closed positions must be turned to the side
    // at the root: with Black there, a closed centre adds 20.
    const int rootSign = g.rootSide == kWhite ? 1 : -1;
    // Read only after the isolated-pawn step has changed both fields; the centre type adjusts
    // these copies and they are written back below.
    int whitePair = e.whiteBishopPairBonus, blackPair = e.blackBishopPairBonus;
    constexpr uint64_t kRanksTwoToSix = 0x0000'FFFF'FFFF'FF00ull;
    // Shifting Black's pawns down one rank puts each on the square of a White pawn directly in
    // front of it, so the AND leaves the White half of each ram.
    const uint64_t rams = whitePawns & (blackPawns >> 8) & kRanksTwoToSix;
    // A semi-open centre sets neither the open nor the closed flag, so readers can tell it by both
    // bits being clear.
    switch (ClassifyCentre(rams, e)) {
        case Centre::Open:
            e.flags |= 64;
            whitePair += 11;
            blackPair -= 11;
            break;
        case Centre::Closed:
            e.flags |= 128;
            if (preferOpen) mg -= 20 * rootSign;
            break;
        case Centre::SemiOpen:
            if (preferOpen) mg -= 7 * rootSign;
            whitePair += 6;
            blackPair -= 6;
            break;
    }
    e.whiteBishopPairBonus = static_cast<int8_t>(whitePair);
    e.blackBishopPairBonus = static_cast<int8_t>(blackPair);
    e.mgScore = static_cast<int16_t>(mg);
    e.endgameCorrection = static_cast<int16_t>(correction);
    e.pawnEndingScore = static_cast<int16_t>(ending);
}

// Reads the attack tables of both sides, which must match ctx.board when this is called.
int32_t PassedPawnDynamics(const SearchContext& ctx, bool endgameReached, int side, Square s,
                           Square enemyKing) {
    const EvaluationSetup& g = gEval;
    const int enemy = 1 - side;
    const int forward = side == kWhite ? 8 : -8;
    const int f = FileOf(s);
    const int r = Relative(side, RankOf(s));
    const uint8_t* board = ctx.board;
    const AttackEntry* own = ctx.attackTable[side];
    const AttackEntry* opp = ctx.attackTable[enemy];
    auto count = [](const AttackEntry* t, Square sq) { return static_cast<int>(t[sq].attackers); };
    // Behind the pawn on its file (towards its own first rank), in front of it.
    auto behind = [&](Square a) { return side == kWhite ? a <= s - 8 : a >= s + 8; };
    auto ahead = [&](Square a) { return side == kWhite ? a >= s + 8 : a <= s - 8; };
    int32_t v = 0;

    if (r >= 4) {
        const int blocker = board[s + forward];
        if (blocker == PieceOf(enemy, kKnight)) v -= 10;
        if (blocker == PieceOf(enemy, kBishop)) v -= 5;

        // Becomes 1 with an own rook or queen behind the pawn and drops by 1 for an enemy one, so
        // it lies between -1 and 1. It is added to the own attacker counts on the squares ahead.
        int support = 0;
        const AttackEntry& mine = own[s];
        // Runs from the last attacker to the first and stops at the first piece that fits, so at
        // most one own piece is scored.
        for (int i = static_cast<int>(mine.attackers) - 1; i >= 0; --i) {
            const Square a = mine.squares[i];
            const int code = board[a];
            if (code == PieceOf(side, kRook) && behind(a)) {
                v += 10;
                support = 1;
                break;
            }
            // The queen needs the file test because she can also attack the pawn diagonally from a
            // lower rank. A rook attacking from behind must already be on the file.
            if (code == PieceOf(side, kQueen) && behind(a) && FileOf(a) == f) {
                support = 1;
                break;
            }
            if (code == PieceOf(side, kRook) && ahead(a)) {
                v -= 10;
                break;
            }
        }
        const AttackEntry& theirs = opp[s];
        for (int i = static_cast<int>(theirs.attackers) - 1; i >= 0; --i) {
            const Square a = theirs.squares[i];
            const int code = board[a];
            if (code == PieceOf(enemy, kRook) && behind(a)) {
                v -= 10;
                --support;
                break;
            }
            if (code == PieceOf(enemy, kQueen) && behind(a) && FileOf(a) == f) {
                --support;
                break;
            }
            if (code == PieceOf(enemy, kRook) && ahead(a)) {
                v += 10;
                break;
            }
        }

        // The endgame columns are used unless the root is in the middlegame and the endgame has
        // not been reached since.
        const int table = ((g.phaseFlags & kMiddlegame) != 0 && !endgameReached) ? 0 : 1;
        const int32_t* base = g.passedPawns.passed[table];
        const int32_t* freePasser = g.passedPawns.free[table];
        bool freeStep = false;
        const Square next = s + forward;
        // A tie in attackers is enough for the step. The bonus is a third of the gain to the next
        // rank, and r < 7 keeps that rank at 7 or below.
        if (r < 7 && board[next] == kEmpty && count(opp, next) <= count(own, next) + support) {
            v += (base[r + 1] - base[r]) / 3;
            freeStep = true;
        }
        bool freePath = true;
        for (int rr = r + 1; rr <= 8 && freePath; ++rr) {
            const Square t = AbsSquare(side, f, rr);
            const int code = board[t];
            if (code != kEmpty) {
                // An own piece blocks the path. An enemy piece does not if the own attackers
                // outnumber the defenders, and here a tie fails and support is not counted.
                if (ColourOf(code) == side || count(opp, t) >= count(own, t)) freePath = false;
            } else if (count(opp, t) > count(own, t) + support) {
                freePath = false;
            }
        }
        if (freePath) {
            v += freePasser[r];
            // freeStep implies r < 7, so r + 1 is still a rank before promotion.
            if (freeStep) v += (freePasser[r + 1] - freePasser[r]) / 3;
        }
    }
    const int kf = FileOf(enemyKing);
    // Applies on all ranks, even below 4 where the rest is skipped. For a White pawn on d5, a
    // Black king on e5 or c8 costs 20, but one on d4 does not.
    if (std::abs(kf - f) <= 1 && Relative(side, RankOf(enemyKing)) >= r) v -= 20;
    return v;
}

// Entries computed under an opening root have empty passed sets, so this is false for them.
bool HasAdvancedPassedPawn(const PawnHashEntry& e, int side) {
    if (side == kWhite) return (e.whitePassed & 0xFFFF'FF00'0000'0000ull) != 0;  // ranks 6-8
    return (e.blackPassed & 0x0000'0000'00FF'FFFFull) != 0;                      // ranks 1-3
}

// The mask picks a slot only if the number of entries is a power of two. The pointer leads into
// the table, so its contents change when another pawn structure takes the slot.
const PawnHashEntry* FindPawnEntry(const SearchContext& ctx, const PlyRecord& ply) {
    if (ctx.pawnTable == nullptr) return nullptr;
    const auto* base = reinterpret_cast<const unsigned char*>(ctx.pawnTable);
    const auto* entry = reinterpret_cast<const PawnHashEntry*>(
        base + (ply.pawnKey & (kPawnTableEntries - 1)) * kPawnTableEntryBytes);
    return entry->check == ply.pawnLock ? entry : nullptr;
}

const PawnHashEntry& ProbePawnHash(SearchContext& ctx, const PlyRecord& ply) {
    if (ctx.pawnTable == nullptr) {
        // No table (a tool evaluating without the engine's tables): compute afresh.
        static PawnHashEntry scratch;
        // The scratch entry is a single static object, so the returned reference holds its values
        // only until the next call without a table.
        ComputePawnEntry(ctx.board, scratch);
        scratch.check = ply.pawnLock;
        return scratch;
    }
    // The table stores fixed 152-byte slots whatever the size of the struct.
    auto* base = reinterpret_cast<unsigned char*>(ctx.pawnTable);
    PawnHashEntry& entry = *reinterpret_cast<PawnHashEntry*>(
        base + (ply.pawnKey & (kPawnTableEntries - 1)) * kPawnTableEntryBytes);
    // A different lock means another structure owns the slot, and it is overwritten. The lock must
    // be stored after the computation, which clears the whole entry, check word included.
    if (entry.check != ply.pawnLock) {
        ComputePawnEntry(ctx.board, entry);
        entry.check = ply.pawnLock;
    }
    return entry;
}

}  // namespace eval
