// Everything the evaluation derives once per search from the options and the
// root position. The search reads these values and never changes them; every
// search start rebuilds them (PrepareEvaluation).
#pragma once

#include <cstdint>

#include "board/types.h"

namespace eval {

enum PhaseFlag : uint32_t {
    kOpening = 1,
    kMiddlegame = 2,
    kEndgame = 4,
    kPawnsOnly = 16,
    kWhiteBareKing = 32,
    kBlackBareKing = 64,
};
// Endgame, WhiteBareKing or BlackBareKing.
inline constexpr uint32_t kEndgamePhaseMask = kEndgame | kWhiteBareKing | kBlackBareKing;

// Counts of the root position, from both piece lists.
struct RootCensus {
    int32_t pawns[2];
    int32_t knights[2];
    int32_t bishops[2];
    int32_t rooks[2];
    int32_t queens[2];
    int32_t lastBishopOnDark[2];      // colour of the last bishop seen: 1 dark, 0 light, -1 none
    int32_t filePawns[2][9];          // per file 1..8
    int32_t lowestWhitePawnRank[9];   // 9 when the file has no White pawn
    int32_t highestBlackPawnRank[9];  // 0 when the file has no Black pawn
    int32_t heavyCount;               // rooks and queens of both sides
    int32_t minorCount;               // knights and bishops of both sides
    int32_t pieceMaterial[2];         // material without pawns
    int32_t undeveloped[2];
    int32_t kingSquare[2];

    int32_t pieces(int side) const {
        return knights[side] + bishops[side] + rooks[side] + queens[side];
    }
};

// Running sum that tags cached results with the settings they were made with.
struct SettingsKey {
    uint32_t key = 0;
    uint32_t count = 0;
};

// Passed-pawn tables indexed [middlegame 0 / endgame 1][rank 1..7].
struct PassedPawnTables {
    int32_t passed[2][8];
    int32_t connected[2][8];
    int32_t free[2][8];
};

struct KingCorrections {
    int32_t whiteKingToTransition[65];
    int32_t blackKingToTransition[65];
    int32_t whiteKingToVariant[65];
    int32_t blackKingToVariant[65];
    int32_t whiteKingToEndgame[65];
    int32_t blackKingToEndgame[65];
    int32_t whitePawnToEndgame[65];
    int32_t blackPawnToEndgame[65];
};

struct EvaluationSetup {
    uint32_t phaseFlags = kMiddlegame;
    uint8_t endgameAfterCaptures[256] = {};
    RootCensus census = {};
    int32_t rootPawnCounts[2] = {-1, -1};  // bishop-pair rule; -1 when unused
    PassedPawnTables passedPawns = {};
    int32_t bishopPairValue = 28;
    int32_t trappedKnightPenalty = -30;
    uint64_t centreMask[2] = {};  // bit (square - 1)
    int32_t drawishness = 1;
    int32_t sameWing = 0;
    int32_t fewPieces = 0;  // heavy + minor pieces below 5

    // Settings the alpha-beta search reads.
    int32_t fewPiecesSearch = 0;
    int32_t activeStyleSearch = 0;
    int32_t lateReductionPly = 99;
    int32_t combinationSearch = 0;
    int32_t rookEndgamePly = 99;

    uint32_t openingPatterns = 0;
    int32_t rootSide = 0;            // side to move at the root
    int32_t drawOffset[2] = {0, 0};  // written by the search driver
    SettingsKey searchKey;
    SettingsKey evalKey;

    // Piece-square tables [code][square]; make/unmake read the same numbers
    // (activePieceSquareTable points here once a search has been prepared).
    int32_t pst[16][kBoardBytes] = {};
    int32_t pawnTableCorrection = 0;
    bool whiteKingOnTransition = false;
    bool blackKingOnTransition = false;
    KingCorrections kingCorrections = {};

    bool rootIsEndgamePhase() const { return (phaseFlags & kEndgamePhaseMask) != 0; }
};

// The single engine-wide set (one search context).
extern EvaluationSetup gEval;

int32_t IsEndgameMaterial(int32_t whitePieceMaterial, int32_t blackPieceMaterial,
                          int32_t heavyCount, int32_t minorCount, int32_t whiteQueens,
                          int32_t blackQueens, int32_t whitePawns, int32_t blackPawns);

// offset[root side] = "Draw Score" (a quarter in an endgame phase), the other
// side the negation.
void SetDrawOffsets(int rootSide);

void MixSearchSetting(int32_t value);
void MixEvalSetting(int32_t value);

}  // namespace eval

struct PlyRecord;

namespace eval {

// Fills gEval from the options and the root: census, phase, capture table,
// piece-square tables, weights, settings keys and search settings.
// pliesPlayed counts the moves of the position command.
void PrepareEvaluation(const uint8_t board[kBoardBytes], const PlyRecord& root,
                       int32_t pliesPlayed);

// The census of a board (both piece lists, kings excluded from the counts).
RootCensus TakeCensus(const uint8_t board[kBoardBytes]);

// Phase flags of a root from its census and material (without PawnsOnly).
uint32_t ClassifyPhase(const RootCensus& census, const int32_t material[2], int32_t pliesPlayed);

}  // namespace eval
