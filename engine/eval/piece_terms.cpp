#include "eval/piece_terms.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#include "board/attacks.h"
#include "board/tables.h"
#include "board/values.h"
#include "eval/breakdown.h"
#include "eval/eval_setup.h"
#include "eval/table_lookup.h"

namespace eval {

int32_t BishopPawnColour(int d) {
    if (d >= 0) return Clamped(kBishopPawnsSameColour, d);
    return Clamped(kBishopPawnsOtherColour, -d - 1);
}

namespace {

// Lists built while the pieces are walked and read by the later steps.
struct NodeLists {
    int unstoppable[2];
    Square firstUnstoppable[2];
    uint32_t defendedMinorFiles[2];  // bit f
    uint32_t openFileRooks[2];       // bit f
};
NodeLists lists;

// Without a branch: the side to evaluate alternates between calls.
int Rel(int side, Square s) {
    const int r = RankOf(s);
    return r + side * (9 - 2 * r);
}
// Square of (file, relative rank), 0 off the board.
Square At(int side, int file, int relRank) {
    if (file < 1 || file > 8 || relRank < 1 || relRank > 8) return 0;
    return SquareAt(file, side == kWhite ? relRank : 9 - relRank);
}
int Wing(int file) {
    static constexpr int8_t kWings[10] = {1, 1, 1, 1, 2, 2, 3, 3, 3, 3};  // files 0..9
    return kWings[file];
}
int RookWing(int file) {
    return file <= 2 ? 1 : (file <= 6 ? 0 : 3);
}
int Distance(Square a, Square b) {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}
// The first piece of the code in its type list. Mostly there is at most one,
// and then its bit says where without the walk.
Square First(const SearchContext& ctx, int code) {
    const uint64_t bits = ctx.pieceBits[code];
    if ((bits & (bits - 1)) == 0) return bits == 0 ? 0 : __builtin_ctzll(bits) + 1;
    const TypeList* list = ctx.typeList[code];
    if (list == nullptr) return 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const Square s = *list->pieces[i];
        if (s >= 1 && s <= 64) return s;
    }
    return 0;
}
constexpr uint64_t kFileA = 0x0101010101010101ull;
constexpr uint64_t kDarkSquares = 0xAA55AA55AA55AA55ull;  // a1 (bit 0) is dark
constexpr uint64_t kRank[9] = {0,
                               0xFFull,
                               0xFF00ull,
                               0xFF0000ull,
                               0xFF000000ull,
                               0xFF00000000ull,
                               0xFF0000000000ull,
                               0xFF000000000000ull,
                               0xFF00000000000000ull};

// Ray directions of the board tables (see tables.h): the first four raise
// the square number, the last four lower it.
constexpr int kRayUp = 1, kRayRight = 3, kRayDown = 5, kRayLeft = 7;

// The first occupied square on a ray from s (as a bit), 0 when there is none.
inline uint64_t NearestAbove(uint64_t occupied, int direction, Square s) {
    const uint64_t blockers = boardTables.rays[direction][s] & occupied;
    return blockers & (~blockers + 1);
}
inline uint64_t NearestBelow(uint64_t occupied, int direction, Square s) {
    const uint64_t blockers = boardTables.rays[direction][s] & occupied;
    return blockers == 0 ? 0 : uint64_t{1} << (63 - __builtin_clzll(blockers));
}

// The squares the pawns of the set attack (bit s - 1 each).
inline uint64_t PawnAttacks(uint64_t pawns, int side) {
    const uint64_t notFileA = ~kFileA, notFileH = ~(kFileA << 7);
    if (side == kWhite) return ((pawns & notFileA) << 7) | ((pawns & notFileH) << 9);
    return ((pawns & notFileH) >> 7) | ((pawns & notFileA) >> 9);
}

// The squares on a diagonal with s (s itself not).
inline uint64_t Diagonals(Square s) {
    return boardTables.rays[0][s] | boardTables.rays[2][s] | boardTables.rays[4][s] |
           boardTables.rays[6][s];
}
inline uint64_t DiagonalsOfAll(uint64_t squares) {
    if ((squares & (squares - 1)) == 0)
        return squares == 0 ? 0 : Diagonals(__builtin_ctzll(squares) + 1);
    uint64_t d = 0;
    for (; squares != 0; squares &= squares - 1) d |= Diagonals(__builtin_ctzll(squares) + 1);
    return d;
}

// The number of bits of a file set, most often empty.
inline int FewBits(uint32_t set) {
    int n = 0;
    for (; set != 0; set &= set - 1) ++n;
    return n;
}

// The number of bits of a set that holds two at most.
constexpr int AtMostTwoBits(uint64_t set) {
    return (set != 0) + ((set & (set - 1)) != 0);
}

// The squares at most two king steps from s.
constexpr auto kWithinTwo = [] {
    std::array<uint64_t, kBoardBytes> n{};
    for (Square a = 1; a <= 64; ++a) {
        for (Square b = 1; b <= 64; ++b) {
            const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
            if (df >= -2 && df <= 2 && dr >= -2 && dr <= 2) n[a] |= uint64_t{1} << (b - 1);
        }
    }
    return n;
}();

// The squares beside s on its rank (one on the edge files).
constexpr auto kRankNeighbours = [] {
    std::array<uint64_t, kBoardBytes> n{};
    for (Square s = 1; s <= 64; ++s) {
        if (FileOf(s) > 1) n[s] |= uint64_t{1} << (s - 2);
        if (FileOf(s) < 8) n[s] |= uint64_t{1} << s;
    }
    return n;
}();

// The squares of the same colour as s.
constexpr uint64_t SameColourSquares(Square s) {
    return IsDarkSquare(s) ? kDarkSquares : ~kDarkSquares;
}

// Every piece of the code, in square order: the terms that walk pieces this
// way only add up, so the order does not matter.
template <typename F>
void ForEach(const SearchContext& ctx, int code, F&& f) {
    for (uint64_t set = ctx.pieceBits[code]; set != 0; set &= set - 1) f(__builtin_ctzll(set) + 1);
}

// Whether one of the enemy sliders that attack s pins it against something
// worth more than the slider.
[[gnu::noinline]] bool PinnedBySlider(const SearchContext& ctx, const AttackEntry& e, int side,
                                      Square s) {
    for (uint32_t i = 0; i < e.attackers && i < kMaxAttackers; ++i) {
        const Square a = e.squares[i];
        const int attacker = ctx.board[a];
        if (!IsSlider(attacker)) continue;
        // The first occupied square beyond s on the line from the attacker.
        const int d = boardTables.rayDirection[a][s];
        const uint64_t blockers = boardTables.rays[d][s] & ctx.occupied;
        if (blockers == 0) continue;
        const Square behind =
            d < 4 ? __builtin_ctzll(blockers) + 1 : 64 - __builtin_clzll(blockers);
        const int code = ctx.board[behind];
        if (ColourOf(code) == side && kMaterialValue[code] > kMaterialValue[attacker]) return true;
    }
    return false;
}

// A piece that an enemy slider pins against something worth more than the
// slider. Most pieces have no slider attacking them: that test stays in the
// caller, the walk along the lines does not.
inline bool Pinned(const SearchContext& ctx, int side, Square s) {
    const AttackEntry& e = ctx.attackTable[1 - side][s];
    return e.sliderAttackers != 0 && PinnedBySlider(ctx, e, side, s);
}

// Rooks that support each other: the first piece on a rank or file line
// from one rook is the other. Two rooks, the usual case, are one pair looked
// at once; with more (promotions) every rook walks its own lines.
struct RookLinks {
    uint64_t onRank, onFile;  // the rooks of a pair that sees itself that way
    bool walk;                // three or more rooks
};

RookLinks LinkRooks(uint64_t rooks, uint64_t occupied) {
    const uint64_t rest = rooks & (rooks - 1);
    if (rest == 0) return {0, 0, false};
    if ((rest & (rest - 1)) != 0) return {0, 0, true};
    // Bit indices, a below b; the bits strictly between them hold the squares
    // between on a shared rank, and those of a's file among them on a file.
    const int a = __builtin_ctzll(rooks), b = __builtin_ctzll(rest);
    const uint64_t between = ((uint64_t{1} << b) - 1) ^ ((uint64_t{2} << a) - 1);
    const bool rank = ((a ^ b) >> 3) == 0 && (between & occupied) == 0;
    const bool file = ((a ^ b) & 7) == 0 && (between & (kFileA << (a & 7)) & occupied) == 0;
    return {rank ? rooks : 0, file ? rooks : 0, false};
}

struct SideContext {
    const NodeInfo& node;
    const SearchContext& ctx;
    const PawnHashEntry& pe;
    int side, enemy, sign, forward;
    int ownPawn, enemyPawn;
    Square ownKing, enemyKing;
    PawnFileView files;
    uint64_t passed, weak, defendedSquares, outposts, enemyPawnAttacks;
    const uint8_t* rams;
    int32_t ownPhase, enemyPhase;
    bool endgameReached;
    // Queens, looked up once per side instead of once per rook or bishop.
    Square ownQueen;             // the first in the type list, 0 when none
    bool ownQueenOnSeventh;      // any own queen on the relative seventh rank
    uint64_t enemyQueenSquares;  // bit s - 1
    uint64_t enemyBishopSquares;
    RookLinks rookLinks;
    // The squares on a diagonal with the enemy king, with an enemy queen.
    uint64_t enemyKingDiagonals, enemyQueenDiagonals;
};

bool IsPawn(const SearchContext& ctx, Square s, int code) {
    return s != 0 && ctx.board[s] == code;
}

// A passed pawn: its dynamics, the escort of its own king, and whether the
// enemy king can still catch it.
void PassedPawnTerms(const SideContext& c, Square s, EvalTerms& t) {
    const int r = Rel(c.side, s);
    t.pawns += c.sign * PassedPawnDynamics(c.ctx, c.endgameReached, c.side, s, c.enemyKing);
    if (c.node.endgameLike && r >= 5) {
        const Square front = s + c.forward;
        if (Distance(c.ownKing, front) <= 1) t.pawns += c.sign * kPasserKingEscort[r - 5];
    }
    const int d = Distance(c.enemyKing, At(c.side, FileOf(s), 8));
    const bool toMove = c.node.ply->side == c.side;
    if (toMove ? d > 8 - r : d > 9 - r) {
        if (lists.unstoppable[c.side]++ == 0) lists.firstUnstoppable[c.side] = s;
        t.pawns += c.sign * (c.enemyPhase == 0 ? 400 : 30);
    }
}

// The pawn terms of one side. Passed and weak pawns are few, so they are
// walked on their own; every pawn pays only the test for being attacked and
// undefended. The passers run in square order, which keeps the first
// unstoppable one the same. The pawn entry's sets are masked with the pawns
// on the board: a pawn-table entry is only trusted for the squares that hold
// a pawn.
void AllPawnTerms(const SideContext& c, EvalTerms& t) {
    const SearchContext& ctx = c.ctx;
    const uint64_t pawns = ctx.pieceBits[c.ownPawn];
    for (uint64_t set = pawns & c.passed; set != 0; set &= set - 1) {
        PassedPawnTerms(c, __builtin_ctzll(set) + 1, t);
    }
    // Entries by bit index (square - 1), so the loops index with the bit itself.
    const AttackEntry* own = ctx.attackTable[c.side] + 1;
    const AttackEntry* opp = ctx.attackTable[c.enemy] + 1;
    // Written without branches: whether a pawn is attacked is close to random
    // from one evaluation to the next. A pawn that another own pawn guards is
    // defended, so only the others are looked up. The counts are small, so
    // the sign bit of (defenders - 1) & -attackers says "attacked, undefended".
    uint32_t hanging = 0;
    for (uint64_t set = pawns & ~PawnAttacks(pawns, c.side); set != 0; set &= set - 1) {
        const size_t b = static_cast<unsigned>(__builtin_ctzll(set));
        hanging += ((own[b].attackers - 1) & (0u - opp[b].attackers)) >> 31;
    }
    // (s + forward stays on the board: no pawn stands on its last rank.)
    const AttackEntry* oppAhead = opp + c.forward;
    int32_t weak = 0;
    for (uint64_t set = pawns & c.weak; set != 0; set &= set - 1) {
        const size_t b = static_cast<unsigned>(__builtin_ctzll(set));
        const int o = static_cast<int>(own[b].attackers), e = static_cast<int>(opp[b].attackers);
        weak += (e > 0) * 4 * (o - 3 * e) - 3 * static_cast<int>(oppAhead[b].attackers);
    }
    t.pawns += c.sign * (weak - 7 * static_cast<int32_t>(hanging));
}

// Pinned or, when defended by a pawn on a file without pawns, listed.
[[gnu::always_inline]] inline int32_t MinorSafety(const SideContext& c, Square s) {
    if ((c.defendedSquares & SquareBit(s)) == 0) return Pinned(c.ctx, c.side, s) ? -10 : 0;
    if (c.pe.filePawns[FileOf(s)] == 0) lists.defendedMinorFiles[c.side] |= 1u << FileOf(s);
    return 0;
}

void KnightTerms(const SideContext& c, Square s, EvalTerms& t) {
    const SearchContext& ctx = c.ctx;
    const int r = Rel(c.side, s);
    const bool defended = (c.defendedSquares & SquareBit(s)) != 0;
    int32_t v = 0;
    if (c.pe.flags & 128) v += 5;
    if (r >= 5 && IsPawn(ctx, s - c.forward, c.ownPawn)) v -= 10;
    if (gEval.centreMask[c.side] & SquareBit(s)) {
        if (c.outposts & SquareBit(s)) {
            const bool noEnemyMinorForIt = ctx.pieceCount[PieceOf(c.enemy, kKnight)] == 0 &&
                                           (c.enemyBishopSquares & SameColourSquares(s)) == 0;
            v += (defended && noEnemyMinorForIt) ? 15 : 5;
        }
        if (defended) {
            v += 14;
        } else if (r <= 6 && IsPawn(ctx, s + c.forward, c.enemyPawn)) {
            v += 5;
        }
    }
    if (ctx.pieceCount[PieceOf(c.side, kQueen)] > 0 &&
        Wing(FileOf(s)) == Wing(FileOf(c.enemyKing))) {
        v += Clamped(kKnightKingRank, std::abs(RankOf(s) - RankOf(c.enemyKing)));
    }
    v += MinorSafety(c, s);
    t.knights += c.sign * v;
}

void BishopTerms(const SideContext& c, Square s, EvalTerms& t) {
    const SearchContext& ctx = c.ctx;
    const int f = FileOf(s), r = Rel(c.side, s);
    int32_t v = 0;
    if (c.pe.flags & 64) v += 6;
    v -= 3 * c.rams[IsDarkSquare(s) ? 1 : 0];
    if (r >= 5 && IsPawn(ctx, s - c.forward, c.ownPawn)) v -= 10;
    if (!c.node.endgame) {
        if (c.enemyKingDiagonals & SquareBit(s)) v += 5;
        if (c.enemyQueenDiagonals & SquareBit(s)) v += 3;
    }
    auto enemyPawn = [&](int file, int rank) {
        return IsPawn(ctx, At(c.side, file, rank), c.enemyPawn);
    };
    auto ownPawn = [&](int file, int rank) {
        return IsPawn(ctx, At(c.side, file, rank), c.ownPawn);
    };
    if (f == 1 || f == 8) {
        // The same patterns on both rook files, the inner files mirrored.
        const int b = f == 1 ? 2 : 7, cf = f == 1 ? 3 : 6, d = f == 1 ? 4 : 5;
        if (r == 7 && enemyPawn(b, 6)) {
            v -= enemyPawn(cf, 7) ? 120 : 60;
        } else if (r == 2 && enemyPawn(cf, 4)) {
            v -= 14;
        } else if (r == 1 && enemyPawn(cf, 3)) {
            v -= (enemyPawn(b, 4) || enemyPawn(d, 4)) ? 65 : 15;
        } else if (r >= 3 && ownPawn(b, r - 1)) {
            v -= 12;
        }
    }
    v += MinorSafety(c, s);
    t.bishops += c.sign * v;
}

void RookTerms(const SideContext& c, Square s, EvalTerms& t) {
    const SearchContext& ctx = c.ctx;
    const uint8_t* board = ctx.board;
    const RookConstants& k = kRookConstants[gEval.rootIsEndgamePhase() ? 1 : 0];
    const int f = FileOf(s), r = Rel(c.side, s);
    const Square ek = c.enemyKing;
    const int ekRel = Rel(c.side, ek), ekFile = FileOf(ek);
    const Square queen = c.ownQueen;
    const bool enemyQueenOnFile = (c.enemyQueenSquares & (kFileA << (f - 1))) != 0;
    auto ownPawn = [&](int file, int rank) {
        return IsPawn(ctx, At(c.side, file, rank), c.ownPawn);
    };
    int32_t v = 0, q = 0;

    // Boxed in: every neighbour on the rank occupied (one on the edge files).
    const uint64_t neighbours = kRankNeighbours[s];
    if ((ctx.occupied & neighbours) == neighbours) {
        const int inner = f == 1 ? 2 : 7;
        if ((f == 1 || f == 8) && r == 2 && ownPawn(inner, 2)) {
            v -= ownPawn(inner, 3) ? 28 : 20;
        } else {
            v -= 8;
        }
    }

    // On the seventh.
    if (r == 7 && ekRel >= 7) {
        if (ekRel == 7) {
            v += k.seventhKingOnSeventh;
        } else {
            v += k.seventhKingOnEighth;
            const uint64_t farRanks =
                c.side == kWhite ? 0x00FF'FF00'0000'0000ull : 0x0000'0000'00FF'FF00ull;
            if (c.passed & farRanks) v += 20;
        }
        if (c.ownQueenOnSeventh) q += 18;
    }

    // Supported by another rook: one that attacks s, i.e. the first piece on
    // a rank or file line from s.
    int onRank = (c.rookLinks.onRank & SquareBit(s)) != 0;
    int onFile = (c.rookLinks.onFile & SquareBit(s)) != 0;
    if (c.rookLinks.walk) {
        const uint64_t otherRooks = ctx.pieceBits[PieceOf(c.side, kRook)] & ~SquareBit(s);
        const uint64_t occupied = ctx.occupied;
        const uint64_t rankSupport =
            (NearestAbove(occupied, kRayRight, s) | NearestBelow(occupied, kRayLeft, s)) &
            otherRooks;
        const uint64_t fileSupport =
            (NearestAbove(occupied, kRayUp, s) | NearestBelow(occupied, kRayDown, s)) & otherRooks;
        onRank = AtMostTwoBits(rankSupport);
        onFile = AtMostTwoBits(fileSupport);
    }
    if (onRank != 0) {
        if (r == 1) v += onRank * k.onFirstRank;
        if (r >= 7) v += onRank * k.onSeventhRank;
    }
    if (onFile != 0 && c.files.own[f] == 0) {
        v += onFile * (c.files.enemy[f] > 0 ? k.onHalfOpenFile : k.onOpenFile);
    }

    // The queen joining a rook on the enemy king's wing.
    auto queenTerm = [&] {
        if (queen != 0 && Wing(FileOf(queen)) == Wing(ekFile)) {
            q += 20 - 2 * std::abs(RankOf(queen) - RankOf(ek));
        }
    };
    auto blockedRook = [&] {
        if (r < c.files.enemyFarthest[f]) v -= 8;
        if (ownPawn(f, r - 1)) {
            const Square above = At(c.side, f, r + 1);
            v -= (above != 0 && board[above] != kEmpty) ? 42 : 12;
        }
    };
    const int openFiles = c.pe.openFiles;
    const int fileDistance = std::abs(f - ekFile);
    const bool noPawns = c.pe.filePawns[f] == 0;
    if (!c.node.endgameLike) {
        if (noPawns) {
            lists.openFileRooks[c.side] |= 1u << f;
            if (enemyQueenOnFile) v += 12;
            if (RookWing(f) == Wing(ekFile) && queen != 0 && Wing(FileOf(queen)) == Wing(ekFile)) {
                queenTerm();
            } else if (queen != 0 && FileOf(queen) == f && Rel(c.side, queen) < r) {
                q += 8;
            }
            v += 20 - openFiles;
            if (fileDistance <= 2) {
                v += 2 * c.ownPhase - 4 * fileDistance + (RookWing(f) == 0 ? 7 : 26);
            }
        } else if (c.files.own[f] == 0) {
            const Square p = At(c.side, f, c.files.enemyFarthest[f]);
            v += (c.enemyPawnAttacks & SquareBit(p)) ? 4 : 10;
            if (fileDistance <= 2) {
                const int wingBonus = RookWing(f) == 0 ? 4 : 15;
                v += c.ownPhase - 2 * fileDistance + wingBonus;
                if (wingBonus == 15 && RookWing(f) == Wing(ekFile)) queenTerm();
            }
        } else if (r > c.files.ownRearmost[f]) {
            if (RookWing(f) == Wing(ekFile)) {
                v += c.files.enemy[f] == 0 ? 10 : 5;
                queenTerm();
            } else {
                blockedRook();
            }
        } else if (c.files.enemy[f] > 0 && c.files.enemyFarthest[f] == c.files.ownRearmost[f] + 1) {
            v -= 7;
        }
    } else {
        if (noPawns) {
            lists.openFileRooks[c.side] |= 1u << f;
            v += (enemyQueenOnFile ? 26 : 16) - openFiles;
        } else if (c.files.own[f] == 0) {
            if (5 - openFiles > 0) v += 5 - openFiles;
        } else if (r < c.files.ownRearmost[f]) {
            const int pr = c.files.ownRearmost[f];
            const Square ps = At(c.side, f, pr);
            if ((c.passed & SquareBit(ps)) == 0) {
                const bool blocked = IsPawn(ctx, At(c.side, f, pr + 1), c.enemyPawn);
                v -= 4 * ((blocked ? 10 : 8) - pr);
            }
        } else {
            blockedRook();
        }
    }
    if ((c.defendedSquares & SquareBit(s)) == 0 && Pinned(ctx, c.side, s)) v -= 10;
    t.rooks += c.sign * v;
    t.queens += c.sign * q;
}

void QueenTerms(const SideContext& c, Square s, EvalTerms& t) {
    const SearchContext& ctx = c.ctx;
    const int f = FileOf(s), r = Rel(c.side, s);
    const Square ek = c.enemyKing;
    int32_t v = 0;
    if (gEval.sameWing == 0 && Wing(f) == Wing(FileOf(ek))) {
        v += 18 - 2 * std::abs(RankOf(s) - RankOf(ek));
    }
    if (kWithinTwo[ek] & SquareBit(s)) v += 13;
    if (c.files.own[f] == 0) {
        if (c.files.enemy[f] > 0) v += 5;
        if (c.pe.filePawns[f] == 0 && ctx.pieceCount[PieceOf(c.enemy, kRook)] == 0) {
            v += 16 - 2 * c.pe.openFiles;
        }
    }
    if (r >= 2) {
        auto ownPawn = [&](int file, int rank) {
            return IsPawn(ctx, At(c.side, file, rank), c.ownPawn);
        };
        bool cornered = false;
        if (f == 1 || f == 8) {
            const int inner = f == 1 ? 2 : 7;
            const int n = ownPawn(f, r - 1) + ownPawn(inner, r - 1) + ownPawn(inner, r);
            if (n >= 2) {
                v -= 10;
                cornered = true;
            }
        }
        if (!cornered && r >= 4 && ownPawn(f, r - 1)) v -= 8;
    }
    t.queens += c.sign * v;
}

SideContext MakeSide(const NodeInfo& node, int side) {
    const SearchContext& ctx = *node.ctx;
    const PawnHashEntry& pe = *node.pawns;
    const bool white = side == kWhite;
    return SideContext{node,
                       ctx,
                       pe,
                       side,
                       1 - side,
                       white ? 1 : -1,
                       white ? 8 : -8,
                       PieceOf(side, kPawn),
                       PieceOf(1 - side, kPawn),
                       KingSquare(ctx, side),
                       KingSquare(ctx, 1 - side),
                       MakePawnFileView(pe, side),
                       white ? pe.whitePassed : pe.blackPassed,
                       white ? pe.whiteWeak : pe.blackWeak,
                       white ? pe.whiteAttacks : pe.blackAttacks,
                       white ? pe.whiteOutposts : pe.blackOutposts,
                       white ? pe.blackAttacks : pe.whiteAttacks,
                       white ? pe.whiteRams : pe.blackRams,
                       node.ply->phase[side],
                       node.ply->phase[1 - side],
                       gEval.endgameAfterCaptures[node.ply->captureMask] != 0,
                       First(ctx, PieceOf(side, kQueen)),
                       (ctx.pieceBits[PieceOf(side, kQueen)] & kRank[white ? 7 : 2]) != 0,
                       ctx.pieceBits[PieceOf(1 - side, kQueen)],
                       ctx.pieceBits[PieceOf(1 - side, kBishop)],
                       LinkRooks(ctx.pieceBits[PieceOf(side, kRook)], ctx.occupied),
                       Diagonals(KingSquare(ctx, 1 - side)),
                       DiagonalsOfAll(ctx.pieceBits[PieceOf(1 - side, kQueen)])};
}

bool EndgameReached(const NodeInfo& node) {
    return gEval.endgameAfterCaptures[node.ply->captureMask] != 0;
}

// Moves one side needs to promote its unstoppable passer in a pawn race.
int RaceMoves(const SearchContext& ctx, int side, Square passer, Square enemyPasser) {
    const int enemy = 1 - side;
    const Square king = KingSquare(ctx, side);
    const int enemyQueen = PieceOf(enemy, kQueen);
    int moves = 8 - Rel(side, passer);
    const bool kingInFront = FileOf(king) == FileOf(passer) && Rel(side, king) > Rel(side, passer);
    const Square enemyPromotion = SquareAt(FileOf(enemyPasser), side == kWhite ? 1 : 8);
    const bool checkedOnPromotion = PieceAttacksSquare(ctx.board, enemyQueen, enemyPromotion, king);
    const bool onEnemyFile = FileOf(king) == FileOf(enemyPasser) &&
                             PieceAttacksSquare(ctx.board, enemyQueen, enemyPasser, king);
    if (kingInFront || checkedOnPromotion || onEnemyFile) ++moves;
    return moves;
}

}  // namespace

void AddPieceTerms(const NodeInfo& node, int side, EvalTerms& terms) {
    if (side == kWhite) lists = {};
    const SideContext c = MakeSide(node, side);
    const SearchContext& ctx = *node.ctx;
    // The terms only add up (the first unstoppable passer is read only when
    // it is the only one), so they run kind by kind.
    AllPawnTerms(c, terms);
    ForEach(ctx, PieceOf(side, kKnight), [&](Square s) { KnightTerms(c, s, terms); });
    ForEach(ctx, PieceOf(side, kBishop), [&](Square s) { BishopTerms(c, s, terms); });
    ForEach(ctx, PieceOf(side, kRook), [&](Square s) { RookTerms(c, s, terms); });
    ForEach(ctx, PieceOf(side, kQueen), [&](Square s) { QueenTerms(c, s, terms); });
}

void AddPostLoopTerms(const NodeInfo& node, EvalTerms& t) {
    const SearchContext& ctx = *node.ctx;
    const PawnHashEntry& pe = *node.pawns;
    const PlyRecord& ply = *node.ply;
    if (ctx.pieceCount[kWhiteRook] > 0) {
        t.pawns += pe.whiteRookBonus;
        t.rooks -= 8 * FewBits(lists.openFileRooks[kWhite] & lists.defendedMinorFiles[kBlack]);
    }
    if (ctx.pieceCount[kBlackRook] > 0) {
        t.pawns += pe.blackRookBonus;
        t.rooks += 8 * FewBits(lists.openFileRooks[kBlack] & lists.defendedMinorFiles[kWhite]);
    }
    if (EndgameReached(node)) t.pawns += pe.endgameCorrection;
    const Square wk = KingSquare(ctx, kWhite), bk = KingSquare(ctx, kBlack);
    if (node.endgame) {
        if (pe.centroid != 0) {
            const Square c = pe.centroid;
            const bool pieces = ply.phase[kWhite] + ply.phase[kBlack] > 0;
            const Square whiteTarget = pieces && c < 57 ? c + 8 : c;
            const Square blackTarget = pieces && c > 8 ? c - 8 : c;
            const int32_t v = Clamped(kKingToCentroid, Distance(wk, whiteTarget)) -
                              Clamped(kKingToCentroid, Distance(bk, blackTarget));
            t.pawns += v;
            if (detail::explaining != nullptr) detail::explaining->kingToCentroid = v;
        }
        if (pe.averageFile != 0) {
            const int row = (node.phaseFlags & kPawnsOnly) ? 1 : 0;
            t.pawns += Clamped(kKingToAverageFile[row], std::abs(FileOf(wk) - pe.averageFile)) -
                       Clamped(kKingToAverageFile[row], std::abs(FileOf(bk) - pe.averageFile));
        }
        if (lists.unstoppable[kWhite] >= 2 && ply.phase[kBlack] == 1) t.pawns += 50;
        if (lists.unstoppable[kBlack] >= 2 && ply.phase[kWhite] == 1) t.pawns -= 50;
    }
    if (node.phaseFlags & kPawnsOnly) {
        t.pawns += pe.pawnEndingScore;
        const int n = lists.unstoppable[kWhite], m = lists.unstoppable[kBlack];
        if (n > 0 && m > 0) {
            if (n >= 2) t.pawns -= 200 * (n - 1);
            if (m >= 2) t.pawns += 200 * (m - 1);
            if (n == 1 && m == 1) {
                const Square wp = lists.firstUnstoppable[kWhite];
                const Square bp = lists.firstUnstoppable[kBlack];
                const int diff = RaceMoves(ctx, kBlack, bp, wp) - RaceMoves(ctx, kWhite, wp, bp);
                const int toMove = ply.side;
                if (diff > 1 || (diff == 1 && toMove == kWhite)) t.pawns += 300;
                if (diff < -1 || (diff == -1 && toMove == kBlack)) t.pawns -= 300;
            }
        }
    }
}

void AddBishopColourAndPatternTerms(const NodeInfo& node, EvalTerms& t) {
    const SearchContext& ctx = *node.ctx;
    const PawnHashEntry& pe = *node.pawns;
    PlyRecord& ply = *node.ply;
    const uint8_t* board = ctx.board;
    for (int side = 0; side < 2; ++side) {
        const int enemy = 1 - side;
        const int sign = side == kWhite ? 1 : -1;
        const int bishops = ctx.pieceCount[PieceOf(side, kBishop)];
        if (bishops >= 2) {
            t.pawns += side == kWhite ? pe.whiteBishopPairBonus : pe.blackBishopPairBonus;
        } else if (bishops == 1) {
            const Square b = First(ctx, PieceOf(side, kBishop));
            const int colour = IsDarkSquare(b) ? 1 : 0;
            const uint8_t* own = side == kWhite ? pe.whiteOnColour : pe.blackOnColour;
            const uint8_t* theirs =
                side == kWhite ? pe.blackNonPassedOnColour : pe.whiteNonPassedOnColour;
            int32_t v = BishopPawnColour(own[colour] - own[1 - colour]);
            if (ctx.pieceCount[PieceOf(enemy, kKnight)] == 0 &&
                ctx.pieceCount[PieceOf(enemy, kBishop)] == 0) {
                v += (theirs[colour] - theirs[1 - colour]) * (ply.phase[side] == 1 ? 4 : 2);
            }
            t.bishops += sign * v;
        }
    }

    const uint32_t flags = gEval.openingPatterns;
    const int rootSide = gEval.rootSide;
    if (flags & 4) {
        // The attacker's pieces lined up on the h-file against the castled king.
        const int attacker = rootSide == kBlack ? kWhite : kBlack;
        const int defender = 1 - attacker;
        const int sign = attacker == kWhite ? 1 : -1;
        const bool noDefenderH =
            (defender == kBlack ? pe.blackFilePawns[8] : pe.whiteFilePawns[8]) == 0;
        int step = 10;
        int32_t v = 0;
        if (noDefenderH) {
            const Square g6 = attacker == kWhite ? SquareAt(7, 6) : SquareAt(7, 3);
            v += board[g6] == PieceOf(attacker, kPawn) ? 85 : 50;
            step = 25;
        }
        // Relative rank of the attacker's rearmost h-pawn; 0 when none (any rank qualifies).
        int rearmost = 0;
        for (int rr = 8; rr >= 1; --rr) {
            if (board[SquareAt(8, attacker == kWhite ? rr : 9 - rr)] == PieceOf(attacker, kPawn)) {
                rearmost = rr;
            }
        }
        auto placed = [&](Square s) { return FileOf(s) == 8 && Rel(attacker, s) > rearmost; };
        bool queenPlaced = false;
        ForEach(ctx, PieceOf(attacker, kQueen),
                [&](Square s) { queenPlaced = queenPlaced || placed(s); });
        if (queenPlaced) v += step;
        int rooksPlaced = 0;
        ForEach(ctx, PieceOf(attacker, kRook), [&](Square s) { rooksPlaced += placed(s) ? 1 : 0; });
        v += step * rooksPlaced;
        if (noDefenderH && queenPlaced && rooksPlaced > 0) {
            v += 75;
            if (ply.side == attacker) ply.threatFlag = 1;
        }
        t.pawns += sign * v;
    }
    if (flags & 2) {
        if (pe.whiteFilePawns[2] == 0 || pe.whiteFilePawns[3] == 0) t.misc -= 12;
    } else if (flags & 1) {
        if (pe.blackFilePawns[2] == 0 || pe.blackFilePawns[3] == 0) t.misc += 12;
    }
    const int32_t rootSign = rootSide == kWhite ? -1 : 1;
    if ((flags & 8) && pe.filePawns[8] == 0) t.misc += 325 * rootSign;
    if ((flags & 16) && pe.filePawns[1] == 0) t.misc += 325 * rootSign;
}

void AddKingTerms(const NodeInfo& node, EvalTerms& t) {
    const SearchContext& ctx = *node.ctx;
    const PlyRecord& ply = *node.ply;
    const PawnHashEntry& pe = *node.pawns;
    const KingCorrections& k = gEval.kingCorrections;
    const Square wk = KingSquare(ctx, kWhite), bk = KingSquare(ctx, kBlack);
    const bool closed = (pe.flags & 128) != 0;
    auto fewAttackers = [&](int side) {
        return ctx.pieceCount[PieceOf(side, kQueen)] == 0 &&
               ctx.pieceCount[PieceOf(side, kRook)] + ctx.pieceCount[PieceOf(side, kBishop)] +
                       ctx.pieceCount[PieceOf(side, kKnight)] <
                   5;
    };
    if (EndgameReached(node)) {
        t.king += k.whiteKingToEndgame[wk] - k.blackKingToEndgame[bk];
    } else if (!gEval.rootIsEndgamePhase()) {
        if (fewAttackers(kBlack)) {
            t.king += k.whiteKingToTransition[wk];
        } else if (!closed) {
            t.king += k.whiteKingToVariant[wk];
        }
        if (fewAttackers(kWhite)) {
            t.king -= k.blackKingToTransition[bk];
        } else if (!closed) {
            t.king -= k.blackKingToVariant[bk];
        }
    }
    if (node.endgame) return;

    // King between its own rooks after losing the right to castle.
    for (int side = 0; side < 2; ++side) {
        const int enemy = 1 - side;
        const uint32_t rights =
            side == kWhite ? (kWhiteShort | kWhiteLong) : (kBlackShort | kBlackLong);
        if (ply.phase[enemy] < 8 || ctx.pieceCount[PieceOf(side, kRook)] != 2 ||
            (ply.flags & rights)) {
            continue;
        }
        // The first two rooks in square order.
        const uint64_t rooks = ctx.pieceBits[PieceOf(side, kRook)];
        const uint64_t rest = rooks & (rooks - 1);
        if (rest == 0) continue;
        const int fa = FileOf(__builtin_ctzll(rooks) + 1), fb = FileOf(__builtin_ctzll(rest) + 1);
        const int kf = FileOf(KingSquare(ctx, side));
        if (kf > std::min(fa, fb) && kf < std::max(fa, fb)) {
            const int32_t v =
                (ctx.pieceCount[PieceOf(enemy, kQueen)] > 0 ? 4 : 2) * ply.phase[enemy];
            t.king += side == kWhite ? -v : v;
        }
    }

    const int wf = FileOf(wk), bf = FileOf(bk);
    if (((pe.flags & 8) && wf >= 7) || ((pe.flags & 2) && wf <= 2)) t.king += 20;
    if (((pe.flags & 4) && bf >= 7) || ((pe.flags & 1) && bf <= 2)) t.king -= 20;

    // Open and half-open files at the king.
    static constexpr int kNeighbours[9][3] = {{0, 0, 0}, {2, 3, 0}, {1, 3, 0}, {1, 2, 4}, {3, 5, 0},
                                              {4, 6, 0}, {5, 7, 8}, {6, 8, 0}, {6, 7, 0}};
    auto fileCount = [&](int kf) {
        int c = pe.filePawns[kf] == 0 ? -3 : (pe.filePawns[kf] == 1 ? -2 : 0);
        for (int nb : kNeighbours[kf]) {
            if (nb != 0 && pe.filePawns[nb] < 2) --c;
        }
        return c;
    };
    t.king += fileCount(wf) * ply.phase[kBlack];
    t.king -= fileCount(bf) * ply.phase[kWhite];
}

}  // namespace eval
