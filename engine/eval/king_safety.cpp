#include "eval/king_safety.h"

#include <array>
#include <cstdlib>

#include "board/attacks.h"
#include "board/bit_count.h"
#include "board/tables.h"
#include "board/values.h"
#include "eval/eval_setup.h"
#include "eval/knowledge_hooks.h"
#include "eval/table_lookup.h"
#include "interface/engine_params.h"

namespace eval {

namespace {

Square Abs(int side, int file, int relRank) {
    return SquareAt(file, side == kWhite ? relRank : 9 - relRank);
}

// Whether an enemy slider that moves along the line stands right behind the
// queen, seen from t: it would join the queen's attack once she moves in.
bool SliderBehindQueen(const uint8_t board[kBoardBytes], int enemy, Square t, Square queen) {
    const int dir = std::abs(boardTables.direction[t][queen]);
    const bool diagonal = dir == 7 || dir == 9;
    for (const uint8_t* p = boardTables.beyond[queen][t]; *p != 0; ++p) {
        const int code = board[*p];
        if (code == kEmpty) continue;
        if (ColourOf(code) != enemy) return false;
        const int kind = KindOf(code);
        return kind == kQueen || (diagonal ? kind == kBishop : kind == kRook);
    }
    return false;
}

Square FirstPiece(const SearchContext& ctx, int code) {
    const TypeList* list = ctx.typeList[code];
    if (list == nullptr) return 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const Square s = *list->pieces[i];
        if (s >= 1 && s <= 64) return s;
    }
    return 0;
}

// The number of squares of a set that lies within one rank: the rank's byte is
// the sum of all bytes, counted by a table.
constexpr std::array<uint8_t, 256> MakeByteCounts() {
    std::array<uint8_t, 256> counts{};
    for (int i = 0; i < 256; ++i) counts[i] = static_cast<uint8_t>(BitCount(i));
    return counts;
}
constexpr std::array<uint8_t, 256> kByteCounts = MakeByteCounts();
int RankBitCount(uint64_t set) {
    return kByteCounts[(set * 0x0101010101010101ull) >> 56];
}

// Where a king of one side stands, worked out once for every square.
struct KingPlace {
    uint64_t zone;     // the neighbour squares
    uint64_t level;    // of those, the ones on the king's rank
    uint64_t ahead;    // the ones a rank ahead (from the side's point of view)
    uint8_t front;     // the square straight ahead, 0 on the last rank
    uint8_t rowThree;  // on its first rank near a corner: the first of the three
                       // squares on the third rank in front of the wing, else 0
    bool kingside;     // files e to h
    bool edge;         // on the board's edge
};

constexpr KingPlace MakeKingPlace(int side, Square k) {
    KingPlace place{};
    const int file = (k - 1) % 8 + 1, rank = (k - 1) / 8 + 1;
    const int step = side == kWhite ? 1 : -1;
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((df == 0 && dr == 0) || f < 1 || f > 8 || r < 1 || r > 8) continue;
            const uint64_t bit = uint64_t{1} << (SquareAt(f, r) - 1);
            place.zone |= bit;
            if (r == rank) place.level |= bit;
            if (r == rank + step) place.ahead |= bit;
        }
    }
    const int relRank = side == kWhite ? rank : 9 - rank;
    place.front = static_cast<uint8_t>(relRank <= 7 ? k + 8 * step : 0);
    const int first = file <= 3 ? 1 : file >= 6 ? 6 : 0;
    if (relRank == 1 && first != 0) {
        place.rowThree = static_cast<uint8_t>(SquareAt(first, side == kWhite ? 3 : 6));
    }
    place.kingside = file >= 5;
    place.edge = file == 1 || file == 8 || rank == 1 || rank == 8;
    return place;
}

struct KingPlaces {
    KingPlace bySquare[2][kBoardBytes];
};
constexpr KingPlaces MakeKingPlaces() {
    KingPlaces places{};
    for (int side = 0; side < 2; ++side) {
        for (Square k = 1; k <= 64; ++k) places.bySquare[side][k] = MakeKingPlace(side, k);
    }
    return places;
}
constexpr KingPlaces kKingPlaces = MakeKingPlaces();

}  // namespace

int32_t KingSafetyOf(const KingSafetyInput& in) {
    const SearchContext& ctx = *in.ctx;
    const uint8_t* board = ctx.board;
    const int side = in.side, enemy = 1 - side;
    const Square K = KingSquare(ctx, side);
    const Square queen = FirstPiece(ctx, PieceOf(enemy, kQueen));
    const int32_t E = in.ply->phase[enemy];
    const AttackEntry* own = ctx.attackTable[side];
    const AttackEntry* opp = ctx.attackTable[enemy];
    const uint8_t* ownFile = side == kWhite ? in.pawns->whiteFilePawns : in.pawns->blackFilePawns;
    const uint8_t* enemyFile = side == kWhite ? in.pawns->blackFilePawns : in.pawns->whiteFilePawns;
    const int ownPawn = PieceOf(side, kPawn), enemyPawn = PieceOf(enemy, kPawn);
    const KingPlace& place = kKingPlaces.bySquare[side][K];
    const uint8_t* around = boardTables.steps[kStepKing][K];
    // The king's neighbours level with it and one rank ahead: the shelter
    // counts its own pawns there, a pawn ahead twice.
    const uint64_t zone = place.zone;
    const uint64_t level = place.level;
    const uint64_t ahead = place.ahead;
    const uint64_t ownPawns = ctx.pieceBits[ownPawn];
    const int shelter = 2 * RankBitCount(ownPawns & ahead) + RankBitCount(ownPawns & level);

    if (in.endgameLike) {
        int a = 0, c = 0;
        for (const uint8_t* p = around; *p != 0; ++p) {
            const int e = static_cast<int>(opp[*p].attackers);
            a += e;
            c += e > static_cast<int>(own[*p].attackers);
        }
        if (queen == 0) {
            if (E < 2) return 0;
            if (!place.edge) return -((a + c) * E) / 2;
            return -((20 * c + 6 * a) * E) / 10;
        }
        return ((-6 * a - 21 * c + Clamped(kShelter, shelter)) * E) / 10;
    }

    int A = 0, C = 0, F = 0, Q = 0;
    const int S = shelter;
    bool contact = false;
    // The squares of the enemy pieces that attack the zone; each piece counts
    // once however many of its squares it attacks.
    uint64_t counted = 0;
    auto countAttackers = [&](const AttackEntry& entry) {
        for (uint32_t i = 0; i < entry.attackers && i < kMaxAttackers; ++i) {
            counted |= uint64_t{1} << (entry.squares[i] - 1);
        }
    };
    const bool combinations = (engineParams.combinations & 1) != 0;
    // Only the attack counts are read square by square; what depends on the
    // pieces standing there is answered from the piece sets afterwards.
    uint64_t attacked = 0;
    for (const uint8_t* p = around; *p != 0; ++p) {
        const Square t = *p;
        const int e = static_cast<int>(opp[t].attackers);
        const int o = static_cast<int>(own[t].attackers);
        C += e > o;
        A += e;
        if (e > 0) {
            attacked |= SquareMask(t);
            countAttackers(opp[t]);
            if (queen != 0 && EntryHasAttacker(opp[t], queen)) {
                if (e == 1 && !SliderBehindQueen(board, enemy, t, queen)) {
                    Q += Clamped(kQueenNearKing, o);
                } else {
                    contact = true;
                    Q += Clamped(kQueenContact, o);
                    if (combinations && in.ply->side == enemy && o <= 1) in.ply->threatFlag = 1;
                }
            }
        }
    }
    // An attacked square ahead of the king counts once more unless a pawn
    // stands on it; a square is an escape when it is neither attacked nor
    // taken by an own piece.
    const uint64_t pawns = ctx.pieceBits[kWhitePawn] | ctx.pieceBits[kBlackPawn];
    A += RankBitCount(attacked & ahead & ~pawns);
    const uint64_t* pieces = ctx.pieceBits + kBlackBit * side;
    const uint64_t ownPieces = pieces[kKing] | pieces[kPawn] | pieces[kKnight] | pieces[kBishop] |
                               pieces[kRook] | pieces[kQueen];
    const int escapes = BitCount(zone & ~attacked & ~ownPieces);
    if (escapes == 0) {
        Q -= 12;
        if (contact) Q -= 15;
    }
    if (place.rowThree != 0) {
        for (Square t = place.rowThree; t < place.rowThree + 3; ++t) {
            F += static_cast<int>(opp[t].attackers);
            countAttackers(opp[t]);
        }
    }
    int n = 0, P = 0;
    for (uint64_t set = counted; set != 0; set &= set - 1) {
        ++n;
        P += kPhaseValue[board[__builtin_ctzll(set) + 1]];
    }
    const int32_t base = Clamped(kAttackers, n) - P;
    const int32_t Sh = Clamped(kShelter, S);
    int32_t v = Q + base / 2 + ((-4 * F - ((base + 10) * Sh) / 64 - 21 * C - 6 * A + Sh) * E) / 10;

    if (place.front != 0 && board[place.front] == enemyPawn) v += 30;

    const bool sameWing = gEval.sameWing != 0;
    if (place.kingside) {
        if (board[Abs(side, 6, 3)] == enemyPawn && board[Abs(side, 6, 2)] == ownPawn) v -= 6;
        if (queen != 0) {
            if (sameWing) {
                if (in.pawns->filePawns[8] == 0 && FileOf(queen) >= 7) v -= 20;
            } else {
                if (enemyFile[7] == 0) v -= 15;
                if (enemyFile[8] == 0) v -= ownFile[8] ? 15 : 30;
            }
        }
        if (ownFile[7] == 0) v -= E;
    } else {
        if (ownFile[2] == 0) v -= E;
        if (queen != 0) {
            if (sameWing) {
                if (in.pawns->filePawns[1] == 0 && FileOf(queen) <= 2) v -= 20;
            } else {
                if (enemyFile[2] == 0) v -= 15;
                if (enemyFile[1] == 0) v -= ownFile[1] ? 15 : 30;
            }
        }
    }
    return v;
}

int32_t KingSafety(const NodeInfo& node, int side) {
    return KingSafetyOf({node.ctx, node.ply, node.pawns, side, node.endgameLike});
}

}  // namespace eval
