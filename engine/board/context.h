// The search context: the working copy of the position with its piece lists,
// attack tables, ply stack and move areas. One context exists (searchContext);
// it holds pointers into itself and must never be copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/types.h"

struct PawnHashEntry;  // per-context pawn-structure table, owned by the hash tables

// Every piece of one side may attack a square at once, so room for 16.
constexpr int kMaxAttackers = 16;

// 32 bytes, aligned: an entry's address is a shift of its square, and the
// squares never straddle two cache lines.
struct alignas(32) AttackEntry {
    uint32_t attackers;              // pieces of the side that attack the square
    uint32_t sliderAttackers;        // of those, bishops, rooks and queens
    uint8_t squares[kMaxAttackers];  // the attackers' squares, insertion order
};
static_assert(sizeof(AttackEntry) == 32);

struct MoveListEntry {
    Move move;
    int32_t score;
};
constexpr int32_t kListEnd = 2147483647;  // score of the entry that ends a list

// A kind may have 2 original pieces plus 8 promoted pawns.
constexpr int kMaxTypeListPieces = 10;
struct TypeList {
    uint8_t* pieces[kMaxTypeListPieces];  // piece-list bytes of the pieces of that code
    uint32_t count;
};

// Move-list areas: a ply never generates more than kMaxPlyMoves entries into one
// list (9 queens, 2 rooks, 2 bishops, 2 knights and a castling king make 323 at
// most), plus the end entry; the areas hold that for every ply, so no search
// depth can run past them.
constexpr int kMaxPly = 100;
constexpr int kMaxPlyMoves = 330;
constexpr int kMoveAreaEntries = kMaxPly * (kMaxPlyMoves + 1) + 1;
constexpr int kRootMoveEntries = 221;  // 220 moves and the end entry
constexpr int kHistorySize = 8386;
constexpr int kKeyStackSize = 202;     // 100 game positions, 100 plies, spare
constexpr int kRemovedStackSize = 30;  // a path captures at most the 30 non-king pieces
// The attack-table changes of the board moves in progress (see attacks.h),
// one record per piece whose attacks changed: the squares, the side's half
// and the attacker. A board move changes the attacks of the moving piece at
// both ends, of a captured piece and of at most eight sliders whose lines open
// at the from square and eight whose lines close at the to square; one more
// record holds the run lengths. A ply makes at most two board moves (castling,
// en passant).
// The half and the change to the entries' counts are kept as unmake uses
// them, not as side and piece kind.
struct AttackLogRecord {
    uint64_t squares;    // bit (t - 1) for every entry t updated; run lengths in the last record
    AttackEntry* half;   // the side's half of the table
    uint64_t countStep;  // added to each entry's count word (1, plus 1 << 32 for a slider)
    uint8_t attacker;    // the attacker's square
};
constexpr int kAttackLogPerBoardMove = 1 + 1 + 8 + 1 + 8 + 1;
constexpr int kAttackLogEntries = 2 * kMaxPly * kAttackLogPerBoardMove;

// Bits of PlyRecord::generated.
constexpr uint8_t kCapturesGenerated = 1;
constexpr uint8_t kQuietGenerated = 2;

struct PlyRecord {
    int8_t side;         // side to move at this ply
    int8_t hangingMark;  // written by the search
    uint8_t threatFlag;  // written by the evaluation; cleared by make for the new ply
    int8_t ply;          // 0 at the root
    uint32_t flags;      // position flags plus kInCheck (and search bits above it)
    uint32_t key, lock;
    uint32_t pawnKey, pawnLock;
    uint32_t* repetitionBase;  // first key-stack word after the last irreversible move
    // A ply's list is [start, end); *end holds the entry with score kListEnd.
    // The next ply's lists start one entry after this ply's ends.
    MoveListEntry* quietList;
    MoveListEntry* captureList;
    MoveListEntry* quietEnd;
    MoveListEntry* captureEnd;
    uint8_t generated;  // kCapturesGenerated | kQuietGenerated
    uint8_t stage;      // move-picker stage
    uint8_t captureMask;
    Move currentMove;
    Move bestMove;
    Move hashMove;
    Move secondMove;
    int32_t score;
    int32_t material[2];
    int32_t phase[2];
    uint32_t signature[2];
    int32_t pstScore;    // piece-square sum from the side to move's view
    int32_t pieceCount;  // pieces on the board including kings
    // The second move once the picker has handed it out, so that the lists
    // generated afterwards do not return it again.
    Move pickedSecondMove;
};

struct SearchContext {
    uint8_t board[kBoardBytes];
    uint8_t threadNumber;
    uint64_t occupied;                  // bit (s - 1) set when board[s] holds a piece
    uint64_t pieceBits[16];             // the same bits by piece code (entry 0 means nothing)
    uint8_t* squareEntry[kBoardBytes];  // piece-list byte of the piece on each square
    uint8_t* pieceList[2];              // White, Black
    TypeList* typeList[16];             // by piece code; only N, B, R, Q point to a list
    uint8_t pieceCount[16];
    AttackEntry attackTable[2][kBoardBytes];  // White's, then Black's
    AttackEntry* attacks[2];
    uint8_t** removedTop;           // next free slot of removedStack
    AttackLogRecord* attackLogTop;  // next free slot of attackLog
    uint32_t* keyStackTop;          // newest word of keyStack
    PawnHashEntry* pawnTable;
    uint64_t* firstEvalCache;
    uint64_t* secondEvalCache;
    uint64_t nodes;  // nodes searched since the search started
    uint32_t history[2][kHistorySize];
    Move killers[kMaxPly][4];  // k0, k1, c0, c1 per ply
    MoveListEntry rootMoves[kRootMoveEntries];
    uint64_t startKernelTime, startUserTime;  // CPU times at search start
    PlyRecord plies[kMaxPly];
    uint8_t* removedStack[kRemovedStackSize];
    AttackLogRecord attackLog[kAttackLogEntries];
    uint32_t keyStack[kKeyStackSize];
    MoveListEntry quietArea[kMoveAreaEntries];
    MoveListEntry captureArea[kMoveAreaEntries];
    uint8_t whitePieces[17];
    uint8_t blackPieces[17];
    TypeList typeLists[8];  // White N, B, R, Q, then Black
};

extern SearchContext searchContext;

// A captured piece keeps its piece-list place with this value ("c").
constexpr uint8_t kCapturedSquare = 99;

// Copies the board and builds piece counts, piece lists, square entries, type
// lists and both attack tables from it.
void PrepareContext(SearchContext& ctx, const uint8_t board[kBoardBytes]);

// The board-level part of a root record (ply 0): side and ply numbers of all
// plies, flags with the in-check bit, keys, material, phase, signature,
// piece-square score, piece count, list starts, and a key stack holding only the
// root lock. The search's root preparation adds the game's repetition keys and
// the evaluation set-up on top. Call after PrepareContext.
PlyRecord* InitRootPly(SearchContext& ctx, int side, uint32_t flags);

constexpr uint64_t SquareMask(Square s) {
    return uint64_t{1} << (s - 1);
}

// The square of the side's king.
inline Square KingSquare(const SearchContext& ctx, int side) {
    return ctx.pieceList[side][0];
}
