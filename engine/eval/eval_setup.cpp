/*
 * Works out once per search root everything the evaluation and search then read as fixed: phase,
 * draw offsets, tables, masks and search switches, all kept in gEval. PrepareEvaluation drives it.
 * It takes a census of the board, derives the phase from it and builds the rest on those two.
 * Along the way it mixes settings into two running keys, one for the search and one for the
 * evaluation. The steps are therefore ordered twice over: a later step reads what an earlier one
 * stored, and the keys depend on the sequence of the mixes.
 */
#include "eval/eval_setup.h"

#include <algorithm>

#include "board/context.h"
#include "board/keys.h"
#include "board/values.h"
#include "eval/material_table.h"
#include "eval/piece_square.h"
#include "eval/root_pawn_rules.h"
#include "interface/engine_params.h"
#include "search/hash_tables.h"

namespace eval {

// Shared by evaluation and search. It describes one root at a time, so it must be prepared again
// before another root is searched.
EvaluationSetup gEval;

namespace {

constexpr int kFirstSquare = 1;
constexpr int kLastSquare = 64;

// R(n): the settings keys draw their weights from the first key table.
uint32_t SettingsRandom(uint32_t n) {
    // Skips the unused entry 0 of each board block: n = 65 takes the second block, entry 2.
    // Numbers repeat after 1024.
    const uint32_t r = n % 1024;
    return Z1[(r / 64) * kBoardBytes + (r % 64) + 1];
}

void Mix(SettingsKey& key, int32_t value) {
    // Counting comes first, so each setting is weighted by its place in the sequence. A value of 0
    // adds nothing to the key but still uses up a place, which keeps the settings after it on
    // their own weights.
    ++key.count;
    // Unsigned arithmetic: the sum of products wraps instead of overflowing.
    key.key += static_cast<uint32_t>(value) * SettingsRandom(key.count);
}

int32_t Percent(int32_t base, int32_t pct) {
    // Multiplies before dividing and drops the fraction: 15 at 90 percent is 13.
    return base * pct / 100;
}

}  // namespace

void SetDrawOffsets(int rootSide) {
    // The two sides get opposite offsets, and an endgame root a quarter of the option: a draw
    // score of 10 becomes 2 for the root side and -2 for the other. The phase must already be set.
    int32_t offset = engineParams.drawScore;
    if (gEval.rootIsEndgamePhase()) offset /= 4;
    gEval.drawOffset[rootSide] = offset;
    gEval.drawOffset[1 - rootSide] = -offset;
}

void MixSearchSetting(int32_t value) {
    Mix(gEval.searchKey, value);
}
void MixEvalSetting(int32_t value) {
    Mix(gEval.evalKey, value);
}

// Any one of the tests after the first is enough to call the material an endgame. Heavy pieces
// include the queens, and the piece material leaves pawns out.
int32_t IsEndgameMaterial(int32_t whitePieceMaterial, int32_t blackPieceMaterial,
                          int32_t heavyCount, int32_t minorCount, int32_t whiteQueens,
                          int32_t blackQueens, int32_t whitePawns, int32_t blackPawns) {
    const int32_t q = whiteQueens + blackQueens;
    const int32_t h = heavyCount;
    const int32_t m = minorCount;
    const int32_t p = whitePawns + blackPawns;
    const int32_t n = h + m;
    const int32_t s = whitePieceMaterial + blackPieceMaterial;
    // Comes first as a veto: a queen and a rook on each side stay a middlegame even with few pawns
    // left.
    if (q >= 2 && h >= 4) return 0;
    if (s <= 2976) return 1;
    if (n <= 5 && p <= 10) return 1;
    if (h <= 2 && m <= 4 && p <= 8) return 1;
    if (q <= 1 && n <= 6 && h <= 2) return 1;
    if (q <= 1 && n <= 7 && p <= 10) return 1;
    if (q == 0 && n <= 7) return 1;
    // Four rooks and four minors count as an endgame with 10 pawns but not with 12.
    if (q == 0 && n <= 8 && p <= 10) return 1;
    if (q == 0 && h <= 3 && m <= 5) return 1;
    return n <= 3 ? 1 : 0;
}

RootCensus TakeCensus(const uint8_t board[kBoardBytes]) {
    RootCensus c = {};
    // -1 means no bishop, to keep it apart from 0, a bishop on a light square.
    c.lastBishopOnDark[0] = c.lastBishopOnDark[1] = -1;
    for (int f = 1; f <= 8; ++f) {
        // 9 and 0 lie just outside the real ranks, so the first pawn found always replaces them,
        // and a file without pawns stays recognizable.
        c.lowestWhitePawnRank[f] = 9;
        c.highestBlackPawnRank[f] = 0;
    }
    for (Square s = kFirstSquare; s <= kLastSquare; ++s) {
        const int code = board[s];
        if (code == kEmpty) continue;
        const int side = ColourOf(code);
        switch (KindOf(code)) {
            case kKing:
                c.kingSquare[side] = s;
                break;
            case kPawn: {
                ++c.pawns[side];
                const int f = FileOf(s), r = RankOf(s);
                ++c.filePawns[side][f];
                if (side == kWhite) {
                    c.lowestWhitePawnRank[f] = std::min(c.lowestWhitePawnRank[f], r);
                } else {
                    c.highestBlackPawnRank[f] = std::max(c.highestBlackPawnRank[f], r);
                }
                break;
            }
            case kKnight:
                ++c.knights[side];
                ++c.minorCount;
                break;
            case kBishop:
                ++c.bishops[side];
                ++c.minorCount;
                // With several bishops, the one on the highest-numbered square decides.
                c.lastBishopOnDark[side] = IsDarkSquare(s) ? 1 : 0;
                break;
            case kRook:
                ++c.rooks[side];
                ++c.heavyCount;
                break;
            case kQueen:
                ++c.queens[side];
                ++c.heavyCount;
                break;
            default:
                break;
        }
        if (KindOf(code) != kKing && KindOf(code) != kPawn) {
            c.pieceMaterial[side] += kMaterialValue[code];
        }
    }
    // Each comparison gives 0 or 1, so a side can reach 5: two knights, two bishops and the king
    // still at home.
    const int32_t white[5] = {board[kB1] == kWhiteKnight, board[kG1] == kWhiteKnight,
                              board[kC1] == kWhiteBishop, board[kF1] == kWhiteBishop,
                              board[kE1] == kWhiteKing};
    const int32_t black[5] = {board[kB8] == kBlackKnight, board[kG8] == kBlackKnight,
                              board[kC8] == kBlackBishop, board[kF8] == kBlackBishop,
                              board[kE8] == kBlackKing};
    for (int i = 0; i < 5; ++i) {
        c.undeveloped[kWhite] += white[i];
        c.undeveloped[kBlack] += black[i];
    }
    return c;
}

uint32_t ClassifyPhase(const RootCensus& c, const int32_t material[2], int32_t pliesPlayed) {
    // The tests run from special to general, and the first that fits decides. The other side needs
    // more than one pawn's worth, so king and pawn against king is left to the general endgame
    // test.
    if (material[kWhite] == 0 && material[kBlack] > 100) return kWhiteBareKing;
    if (material[kBlack] == 0 && material[kWhite] > 100) return kBlackBareKing;
    if (IsEndgameMaterial(c.pieceMaterial[kWhite], c.pieceMaterial[kBlack], c.heavyCount,
                          c.minorCount, c.queens[kWhite], c.queens[kBlack], c.pawns[kWhite],
                          c.pawns[kBlack])) {
        return kEndgame;
    }
    // An opening needs at least one undeveloped piece on each side, three in all, two queens and
    // fewer than 30 plies played.
    const int32_t uw = c.undeveloped[kWhite], ub = c.undeveloped[kBlack];
    if (uw != 0 && ub != 0 && uw + ub >= 3 && c.queens[kWhite] + c.queens[kBlack] >= 2 &&
        pliesPlayed < 30) {
        return kOpening;
    }
    return kMiddlegame;
}

namespace {

// Removes one piece per capture bit (where the side has one) and asks whether
// the rest is endgame material.
uint8_t EndgameAfter(const RootCensus& root, uint32_t mask) {
    // Works on copies, because PrepareEvaluation calls this for all 256 masks with the same
    // census.
    int32_t material[2] = {root.pieceMaterial[0], root.pieceMaterial[1]};
    int32_t queens[2] = {root.queens[0], root.queens[1]};
    int32_t rooks[2] = {root.rooks[0], root.rooks[1]};
    int32_t bishops[2] = {root.bishops[0], root.bishops[1]};
    int32_t knights[2] = {root.knights[0], root.knights[1]};
    int32_t heavy = root.heavyCount, minor = root.minorCount;
    struct Bit {
        uint32_t bit;
        int side;
        int32_t* count;
        int32_t value;
        bool isHeavy;
    };
    // The counts are reached by pointer, so one loop serves every kind of piece. The values are
    // taken from sums that TakeCensus built with kMaterialValue, so the two must agree.
    const Bit bits[8] = {
        {128, kWhite, &queens[kWhite], 1055, true}, {64, kBlack, &queens[kBlack], 1055, true},
        {32, kWhite, &rooks[kWhite], 541, true},    {16, kBlack, &rooks[kBlack], 541, true},
        {8, kWhite, &bishops[kWhite], 325, false},  {4, kBlack, &bishops[kBlack], 325, false},
        {2, kWhite, &knights[kWhite], 325, false},  {1, kBlack, &knights[kBlack], 325, false},
    };
    for (const Bit& b : bits) {
        // A bit for a piece the side does not have is ignored. Mask 192 takes one queen from each
        // side: two heavy pieces fewer, and 1055 less for each.
        if ((mask & b.bit) == 0 || *b.count <= 0) continue;
        --*b.count;
        material[b.side] -= b.value;
        if (b.isHeavy) {
            --heavy;
        } else {
            --minor;
        }
    }
    return static_cast<uint8_t>(IsEndgameMaterial(material[kWhite], material[kBlack], heavy, minor,
                                                  queens[kWhite], queens[kBlack],
                                                  root.pawns[kWhite], root.pawns[kBlack]));
}

uint64_t SquareSet(std::initializer_list<Square> squares) {
    uint64_t set = 0;
    // Square 1 is bit 0 and square 64 is bit 63. The shifted one has to be 64 bits wide, or the
    // higher squares would be lost.
    for (Square s : squares) set |= uint64_t{1} << (s - 1);
    return set;
}

void BuildPassedPawnTables(PassedPawnTables& t, int32_t normalPct, int32_t endgamePct) {
    static constexpr int32_t kPassedEnd[8] = {0, 0, 15, 22, 32, 44, 69, 93};
    static constexpr int32_t kPassedMid[8] = {0, 0, 10, 14, 20, 28, 54, 77};
    static constexpr int32_t kConnectedEnd[8] = {0, 0, 0, 0, 30, 70, 125, 175};
    static constexpr int32_t kConnectedMid[8] = {0, 0, 0, 0, 21, 53, 100, 160};
    static constexpr int32_t kFree[8] = {0, 0, 0, 0, 60, 90, 130, 190};
    // The first index is 0 for normal play and 1 for the endgame. Free pawns share one base row,
    // so only the percentage separates their two halves.
    for (int r = 0; r < 8; ++r) {
        t.passed[0][r] = Percent(kPassedMid[r], normalPct);
        t.passed[1][r] = Percent(kPassedEnd[r], endgamePct);
        t.connected[0][r] = Percent(kConnectedMid[r], normalPct);
        t.connected[1][r] = Percent(kConnectedEnd[r], endgamePct);
        t.free[0][r] = Percent(kFree[r], normalPct);
        t.free[1][r] = Percent(kFree[r], endgamePct);
    }
}

void DeriveSearchSettings(EvaluationSetup& e, const RootCensus& c, const EngineParams& p) {
    const bool endgamePhase = e.rootIsEndgamePhase();
    const int32_t pawns = c.pawns[kWhite] + c.pawns[kBlack];
    const int32_t heavy = c.heavyCount, minor = c.minorCount;

    e.fewPiecesSearch = ((heavy == 0 && minor <= 2) || (heavy < 2 && minor < 2) ||
                         (e.phaseFlags & (kWhiteBareKing | kBlackBareKing)) != 0)
                            ? 1
                            : 0;
    // These two mixes are part of the key's sequence, so the place where PrepareEvaluation calls
    // this function matters as well.
    MixSearchSetting(1);
    MixSearchSetting(e.fewPiecesSearch);

    const bool twoPiecesEach = c.pieces(kWhite) >= 2 && c.pieces(kBlack) >= 2;
    if ((p.style & 2) == 0) {
        e.activeStyleSearch = 0;
    } else if (!endgamePhase) {
        e.activeStyleSearch = 1;
    } else {
        // A minor counts 1, a rook 3 and a queen 6. In an endgame each side needs 6, for example
        // two rooks, as well as two pieces and at least seven pawns on the board.
        const int32_t phaseWhite = c.knights[0] + c.bishops[0] + 3 * c.rooks[0] + 6 * c.queens[0];
        const int32_t phaseBlack = c.knights[1] + c.bishops[1] + 3 * c.rooks[1] + 6 * c.queens[1];
        e.activeStyleSearch = twoPiecesEach && phaseWhite >= 6 && phaseBlack >= 6 && pawns >= 7;
    }
    e.lateReductionPly = ((p.style & 1) != 0 && twoPiecesEach && pawns >= 10) ? 4 : 99;
    e.combinationSearch = endgamePhase ? 0 : ((p.combinations >> 1) & 1);
    // Changed only for a plain endgame without queens: 4 without rooks, 6 with one or two. A
    // bare-king phase carries a different flag and keeps 99.
    e.rookEndgamePly = 99;
    if (e.phaseFlags & kEndgame) {
        const int32_t queens = c.queens[kWhite] + c.queens[kBlack];
        const int32_t rooks = c.rooks[kWhite] + c.rooks[kBlack];
        if (queens == 0) e.rookEndgamePly = rooks == 0 ? 4 : (rooks <= 2 ? 6 : 99);
    }
}

}  // namespace

void PrepareEvaluation(const uint8_t board[kBoardBytes], const PlyRecord& root,
                       int32_t pliesPlayed) {
    EvaluationSetup& e = gEval;
    const EngineParams& p = engineParams;

    // 1. Fresh keys and pattern flags.
    e.searchKey = {};
    e.evalKey = {};
    e.openingPatterns = 0;
    e.rootSide = root.side;
    ClearMaterialTable();  // its entries use the root's bishop-pair rule
    // Pawn entries depend on this root (phase, root side, options, the pawn
    // tables behind the endgame correction); kept tables would score the new
    // root with the old one's values.
    ClearPawnTable();

    // 2. Census. 4. Piece material. 5. Undeveloped pieces.
    e.census = TakeCensus(board);
    const RootCensus& c = e.census;

    // 3. Root pawn counts for the bishop pair.
    if (c.pawns[kWhite] >= 6 && c.pawns[kBlack] >= 6) {
        e.rootPawnCounts[kWhite] = c.pawns[kWhite];
        e.rootPawnCounts[kBlack] = c.pawns[kBlack];
    } else {
        e.rootPawnCounts[kWhite] = e.rootPawnCounts[kBlack] = -1;
    }
    if ((c.bishops[kWhite] >= 2 || c.bishops[kBlack] >= 2) && e.rootPawnCounts[kWhite] != -1) {
        MixEvalSetting(e.rootPawnCounts[kWhite]);
        MixEvalSetting(e.rootPawnCounts[kBlack]);
    } else {
        // Two zeros take the places of the two counts, so the settings mixed later keep the same
        // weights in either case.
        MixEvalSetting(0);
        MixEvalSetting(0);
    }

    // 6. Phase.
    e.phaseFlags = ClassifyPhase(c, root.material, pliesPlayed);
    // Added to the phase and not put in its place, so the flags can hold two bits from here on.
    if (c.pieces(kWhite) == 0 && c.pieces(kBlack) == 0) e.phaseFlags |= kPawnsOnly;
    const bool endgamePhase = e.rootIsEndgamePhase();
    // The offsets are mixed into the search key below, so they must be this
    // search's values (the driver writes the same values again afterwards).
    SetDrawOffsets(root.side);

    // 7. Which capture sets would turn the root into an endgame.
    for (uint32_t m = 0; m < 256; ++m) {
        e.endgameAfterCaptures[m] = endgamePhase ? 0 : EndgameAfter(c, m);
    }

    // 8. Centre masks.
    e.centreMask[kWhite] = SquareSet({27, 28, 29, 30, 35, 36, 37, 38, 43, 44, 45, 46});
    e.centreMask[kBlack] = SquareSet({19, 20, 21, 22, 27, 28, 29, 30, 35, 36, 37, 38});

    // 9. Drawishness: a small piece lead without pawns against pawns.
    e.drawishness = 1;
    for (int side = 0; side < 2; ++side) {
        const int other = 1 - side;
        // A side that is, say, a minor ahead without pawns against an opponent with pawns clears
        // the flag. The recognizers then leave out their reduction to 20 percent once the pawns
        // are gone.
        const int32_t lead = c.pieceMaterial[side] - c.pieceMaterial[other];
        if (lead > 0 && lead < 326 && c.pawns[side] == 0 && c.pawns[other] > 0) e.drawishness = 0;
    }

    // 10.
    MixSearchSetting(static_cast<int32_t>(e.phaseFlags));
    MixEvalSetting(static_cast<int32_t>(e.phaseFlags));

    // 11. Kings on the same wing.
    const int wf = FileOf(c.kingSquare[kWhite]), bf = FileOf(c.kingSquare[kBlack]);
    e.sameWing = ((wf <= 3 && bf <= 3) || (wf >= 6 && bf >= 6)) ? 1 : 0;

    // 12., 13. Piece-square tables with the root pawn rules and opening patterns.
    BuildPieceSquareTables(board, root.side, root.flags, c, e.phaseFlags);
    ApplyOpeningPatterns(board, root.side);
    // The pattern flags were cleared at the start, so they may be mixed only after
    // ApplyOpeningPatterns has run.
    MixSearchSetting(static_cast<int32_t>(e.openingPatterns));
    MixEvalSetting(static_cast<int32_t>(e.openingPatterns));

    // 14.
    e.fewPieces = (c.heavyCount + c.minorCount < 5) ? 1 : 0;

    // 15., 16.
    BuildKingCorrections();
    ApplyPieceValues();

    // 17. Bishop pair; the trapped-knight penalty of the mobility stage.
    e.bishopPairValue = Percent(28, endgamePhase ? p.weightBishopPairEndgame : p.weightBishopPair);
    e.trappedKnightPenalty = endgamePhase ? -45 : -30;

    // 18. Passed pawns.
    BuildPassedPawnTables(e.passedPawns, p.weightPassedPawns, p.weightPassedPawnsEndgame);

    // 19. Weight options into both keys.
    const int32_t weights[14] = {p.weightPawn,          p.weightKnight,
                                 p.weightBishop,        p.weightRook,
                                 p.weightQueen,         p.weightPawnEndgame,
                                 p.weightKnightEndgame, p.weightBishopEndgame,
                                 p.weightRookEndgame,   p.weightQueenEndgame,
                                 p.weightBishopPair,    p.weightBishopPairEndgame,
                                 p.weightPassedPawns,   p.weightPassedPawnsEndgame};
    for (int32_t w : weights) {
        MixSearchSetting(w);
        MixEvalSetting(w);
    }

    // 20. Settings for the search.
    DeriveSearchSettings(e, c, p);

    // 21. Search options and test switches.
    MixSearchSetting(p.forwardPruning);
    // Constants are mixed like settings, and even the zero moves the count on, so removing one
    // would shift the weights of those after it.
    MixSearchSetting(0);
    // White's offset is enough, since Black's is always its negative.
    MixSearchSetting(e.drawOffset[kWhite]);
    MixSearchSetting(p.selectivity);
    MixSearchSetting(p.combinations & 1);
    MixEvalSetting(p.combinations & 1);
    MixSearchSetting(1);
    MixSearchSetting(1);
    MixEvalSetting(1);
    MixEvalSetting(1);
    // Reduced to 0 or 1, so any non-zero value of a test switch gives the same key.
    MixEvalSetting(p.test1 ? 1 : 0);
    MixEvalSetting(p.test2 ? 1 : 0);
    MixEvalSetting(p.test3 ? 1 : 0);
    MixSearchSetting(p.test1 ? 1 : 0);
    MixSearchSetting(p.test2 ? 1 : 0);
    MixSearchSetting(p.test3 ? 1 : 0);
}

}  // namespace eval
