#include "eval/pawn_structure.h"

#include <cstring>

#include "search/hash_tables.h"

namespace eval {

namespace {

uint64_t PawnAttackSet(Square s, int side) {
    uint64_t set = 0;
    const int f = FileOf(s);
    const Square ahead = side == kWhite ? s + 8 : s - 8;
    if (ahead < 1 || ahead > 64) return 0;
    if (f > 1) set |= SquareBit(ahead - 1);
    if (f < 8) set |= SquareBit(ahead + 1);
    return set;
}

}  // namespace

void ComputePawnEntry(const uint8_t board[kBoardBytes], PawnHashEntry& e) {
    std::memset(&e, 0, sizeof e);
    for (int f = 0; f <= 9; ++f) e.whiteLowest[f] = 9;
    int fileSum = 0;
    for (Square s = 1; s <= 64; ++s) {
        const int code = board[s];
        if (KindOf(code) != kPawn) continue;
        const int f = FileOf(s), r = RankOf(s);
        const int colour = IsDarkSquare(s) ? 1 : 0;
        ++e.filePawns[f];
        fileSum += f;
        if (code == kWhitePawn) {
            ++e.whiteFilePawns[f];
            ++e.whiteCount;
            ++e.whiteOnColour[colour];
            if (r < e.whiteLowest[f]) e.whiteLowest[f] = static_cast<uint8_t>(r);
            e.whiteAttacks |= PawnAttackSet(s, kWhite);
            if (board[s + 8] == kBlackPawn) ++e.whiteRams[colour];
        } else {
            ++e.blackFilePawns[f];
            ++e.blackCount;
            ++e.blackOnColour[colour];
            if (r > e.blackHighest[f]) e.blackHighest[f] = static_cast<uint8_t>(r);
            e.blackAttacks |= PawnAttackSet(s, kBlack);
            if (board[s - 8] == kWhitePawn) ++e.blackRams[colour];
        }
    }
    // Passed: no enemy pawn ahead on the own or a neighbouring file.
    for (Square s = 1; s <= 64; ++s) {
        const int code = board[s];
        if (KindOf(code) != kPawn) continue;
        const int f = FileOf(s), r = RankOf(s);
        bool passed = true;
        for (int df = -1; df <= 1 && passed; ++df) {
            const int nf = f + df;
            if (nf < 1 || nf > 8) continue;
            if (code == kWhitePawn) {
                for (int rr = r + 1; rr <= 7; ++rr) {
                    if (board[SquareAt(nf, rr)] == kBlackPawn) passed = false;
                }
            } else {
                for (int rr = r - 1; rr >= 2; --rr) {
                    if (board[SquareAt(nf, rr)] == kWhitePawn) passed = false;
                }
            }
        }
        const int colour = IsDarkSquare(s) ? 1 : 0;
        if (code == kWhitePawn) {
            if (passed) {
                e.whitePassed |= SquareBit(s);
                if (r >= 6) e.flags |= 16;
            } else {
                ++e.whiteNonPassedOnColour[colour];
            }
        } else {
            if (passed) {
                e.blackPassed |= SquareBit(s);
            } else {
                ++e.blackNonPassedOnColour[colour];
            }
        }
    }
    const int total = e.whiteCount + e.blackCount;
    int queenside = 0, kingside = 0;
    for (int f = 1; f <= 8; ++f) {
        (f <= 4 ? queenside : kingside) += e.filePawns[f];
        if (e.filePawns[f] == 0) ++e.openFiles;
    }
    e.oneWing = (total >= 2 && (queenside == 0 || kingside == 0)) ? 1 : 0;
    e.averageFile = total ? static_cast<uint8_t>(fileSum / total) : 0;
    ScorePawnEntry(board, e);
}

// The pawn-structure terms join with the rest of the engine knowledge; until
// then the structure scores nothing.
void ScorePawnEntry(const uint8_t[kBoardBytes], PawnHashEntry&) {}

bool HasAdvancedPassedPawn(const PawnHashEntry& e, int side) {
    if (side == kWhite) return (e.whitePassed & 0xFFFF'FF00'0000'0000ull) != 0;  // ranks 6-8
    return (e.blackPassed & 0x0000'0000'00FF'FFFFull) != 0;                      // ranks 1-3
}

const PawnHashEntry* FindPawnEntry(const SearchContext& ctx, const PlyRecord& ply) {
    if (ctx.pawnTable == nullptr) return nullptr;
    const auto* base = reinterpret_cast<const unsigned char*>(ctx.pawnTable);
    const auto* entry = reinterpret_cast<const PawnHashEntry*>(
        base + (ply.pawnKey & (kPawnTableEntries - 1)) * kPawnTableEntryBytes);
    return entry->check == ply.pawnLock ? entry : nullptr;
}

const PawnHashEntry& ProbePawnHash(SearchContext& ctx, const PlyRecord& ply) {
    // The table stores fixed 152-byte slots whatever the size of the struct.
    auto* base = reinterpret_cast<unsigned char*>(ctx.pawnTable);
    PawnHashEntry& entry = *reinterpret_cast<PawnHashEntry*>(
        base + (ply.pawnKey & (kPawnTableEntries - 1)) * kPawnTableEntryBytes);
    if (entry.check != ply.pawnLock) {
        ComputePawnEntry(ctx.board, entry);
        entry.check = ply.pawnLock;
    }
    return entry;
}

}  // namespace eval
