// Upkeep of the attack tables and the small attack tests.
//
// Make and unmake call the upkeep several times for every move, so it is
// defined here, inline. The order of the squares inside an entry is part of
// the search's behaviour (generation walks the attackers in that order), so
// every change keeps the one rule: appending puts the new attacker last, and
// removing moves the last attacker into the gap.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/context.h"
#include "board/tables.h"

namespace attack_detail {

// The low n bits, by n (0..16): a load is cheaper than the variable shift.
inline constexpr auto kLowBits = [] {
    struct Table {
        uint32_t bits[kMaxAttackers + 1];
    } t{};
    for (int n = 0; n <= kMaxAttackers; ++n) t.bits[n] = (1u << n) - 1;
    return t;
}();

// Bit i set when squares[i] == s, for the first n squares (n <= 16).
inline uint32_t Matches(const AttackEntry& e, Square s, uint32_t n) {
#if defined(__SSE2__)
    const __m128i squares = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.squares));
    // A square fits a byte, so one multiplication copies it into every byte of a word.
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(s) * 0x01010101u));
    const uint32_t hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(squares, wanted)));
    return hits & kLowBits.bits[n];
#else
    uint32_t hits = 0;
    for (uint32_t i = 0; i < n; ++i) hits |= static_cast<uint32_t>(e.squares[i] == s) << i;
    return hits;
#endif
}

// The two counts of an entry as one word, attackers in the low half, so that an
// update changes both with one addition. Neither half carries into the other:
// attackers never exceeds 16, and a removal finds at least one attacker.
static_assert(offsetof(AttackEntry, attackers) == 0 && offsetof(AttackEntry, sliderAttackers) == 4);
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t CountStep(bool slider) {
    return 1 | uint64_t{slider} << 32;
}
inline void AddToCounts(AttackEntry& e, uint64_t delta) {
    uint64_t counts;
    std::memcpy(&counts, &e, sizeof counts);
    counts += delta;
    std::memcpy(&e, &counts, sizeof counts);
}

// `step` is CountStep of the attacker.
inline void Append(AttackEntry& e, Square from, uint64_t step) {
    e.squares[e.attackers] = static_cast<uint8_t>(from);
    AddToCounts(e, step);
}

// Removal moves the last attacker into the gap. The attacker is most often
// last, but a test for that is a branch the processor often guesses wrong;
// one search of all the squares, and a copy of the last square onto the
// match (onto itself when they are the same), costs no guess. An entry never
// lists a square twice.
inline void Erase(AttackEntry& e, Square from, uint64_t step) {
    const uint32_t n = e.attackers;
    const uint32_t hits = Matches(e, from, n);
    if (hits == 0) return;
    e.squares[static_cast<uint32_t>(__builtin_ctz(hits))] = e.squares[n - 1];
    AddToCounts(e, 0 - step);
}

// The squares of the ray from s in direction d up to and including the first
// occupied one. Without a blocker the lookup lands on the corner square the
// ray runs towards (h8 for the rising directions, a1 for the others), whose
// ray in that direction is empty, so no test is needed.
inline uint64_t RayAttacks(int d, Square s, uint64_t occupied) {
    const uint64_t ray = boardTables.rays[d][s];
    const uint64_t blockers = ray & occupied;
    // Both ends are computed so that a direction known only at run time
    // (the lines beyond an opened square) costs no branch.
    const Square nearestUp = __builtin_ctzll(blockers | (uint64_t{1} << 63)) + 1;
    const Square nearestDown = 64 - __builtin_clzll(blockers | 1);
    return ray ^ boardTables.rays[d][d < 4 ? nearestUp : nearestDown];
}

// The squares a slider of a table row (queen 0, rook 1, bishop 2) on s attacks.
inline uint64_t SliderAttacks(int row, Square s, uint64_t occupied) {
    if (row == 1) {
        return RayAttacks(1, s, occupied) | RayAttacks(3, s, occupied) |
               RayAttacks(5, s, occupied) | RayAttacks(7, s, occupied);
    }
    uint64_t diagonals = RayAttacks(0, s, occupied) | RayAttacks(2, s, occupied) |
                         RayAttacks(4, s, occupied) | RayAttacks(6, s, occupied);
    if (row == 2) return diagonals;
    return diagonals | RayAttacks(1, s, occupied) | RayAttacks(3, s, occupied) |
           RayAttacks(5, s, occupied) | RayAttacks(7, s, occupied);
}

// Every square in the set gets the update; each square once, so the order of
// the visits does not matter.
template <void (*Update)(AttackEntry&, Square, uint64_t)>
inline void UpdateSet(AttackEntry* half, uint64_t squares, Square attacker, uint64_t step) {
    // Bit i stands for square i + 1. The address is formed from the bit index
    // directly, which spares the compiler's index arithmetic in this loop.
    const uintptr_t fromA1 = reinterpret_cast<uintptr_t>(half + 1);
    for (; squares; squares &= squares - 1) {
        // A 32-bit product, which the processor widens for free.
        const uint32_t offset =
            static_cast<uint32_t>(__builtin_ctzll(squares)) * uint32_t{sizeof(AttackEntry)};
        Update(*reinterpret_cast<AttackEntry*>(fromA1 + offset), attacker, step);
    }
}

// The change log of make: for every piece whose attacks a board move changes,
// the set of entries updated, the half and the attacker; unmake applies the
// inverse updates to the same sets in reverse order. That is exactly what
// working the updates out again would do (the board, and which pieces attack
// which squares, are the same at each mirrored step), without the work. Within
// one record every entry is updated once, so only the order of the records
// matters.
template <void (*Update)(AttackEntry&, Square, uint64_t), bool kLog>
inline void UpdateLogged(SearchContext& ctx, int colour, uint64_t squares, Square attacker,
                         bool slider) {
    AttackEntry* const half = ctx.attackTable[colour];
    const uint64_t step = CountStep(slider);
    UpdateSet<Update>(half, squares, attacker, step);
    if constexpr (kLog) {
        AttackLogRecord* r = ctx.attackLogTop++;
        r->squares = squares;
        r->half = half;
        r->countStep = step;
        r->attacker = static_cast<uint8_t>(attacker);
    }
}

// The squares the piece of that code on s attacks.
inline uint64_t AttacksOf(const SearchContext& ctx, int code, Square s) {
    const int row = kPieceRow[code];
    return IsSlider(code) ? SliderAttacks(row, s, ctx.occupied) : boardTables.stepSets[row][s];
}

// Updates the entries of every square the piece on s attacks; adding and
// removing differ only in the update.
template <void (*Update)(AttackEntry&, Square, uint64_t), bool kLog>
inline void UpdateAttacks(SearchContext& ctx, int colour, int code, Square s) {
    UpdateLogged<Update, kLog>(ctx, colour, AttacksOf(ctx, code, s), s, IsSlider(code));
}

// The sliding attackers of v extend (Open) or cut back (Close) their lines
// beyond v, up to and including the first occupied square.
template <void (*Update)(AttackEntry&, Square, uint64_t), bool kLog>
inline void UpdateBeyond(SearchContext& ctx, Square v) {
    const uint8_t* board = ctx.board;
    for (int colour = 0; colour < 2; ++colour) {
        const AttackEntry& e = ctx.attackTable[colour][v];
        // The walk ends at the last slider; the updates touch other entries
        // than e, so its squares and counts stay as read.
        uint32_t sliders = e.sliderAttackers;
        for (const uint8_t* a = e.squares; sliders; ++a) {
            if (!IsSlider(board[*a])) continue;
            --sliders;
            const int d = boardTables.rayDirection[*a][v];
            UpdateLogged<Update, kLog>(ctx, colour, RayAttacks(d, v, ctx.occupied), *a, true);
        }
    }
}

// Applies the inverse of `count` logged records, newest first: Append undoes
// a logged removal, Erase a logged addition.
template <void (*Inverse)(AttackEntry&, Square, uint64_t)>
inline void UndoLogged(SearchContext& ctx, uint32_t count) {
    AttackLogRecord* log = ctx.attackLogTop;
    for (; count; --count) {
        const AttackLogRecord& r = *--log;
        UpdateSet<Inverse>(r.half, r.squares, r.attacker, r.countStep);
    }
    ctx.attackLogTop = log;
}

}  // namespace attack_detail

// Adds (removes) the attacks of a piece standing on a square to the side's half
// of the attack table. Sliders walk the context's board.
// kLog: the updates go into the context's change log (for make; unmake
// undoes them with UndoLogged).
template <bool kLog = false>
inline void AddAttacks(SearchContext& ctx, int colour, int code, Square s) {
    attack_detail::UpdateAttacks<attack_detail::Append, kLog>(ctx, colour, code, s);
}
template <bool kLog = false>
inline void RemoveAttacks(SearchContext& ctx, int colour, int code, Square s) {
    attack_detail::UpdateAttacks<attack_detail::Erase, kLog>(ctx, colour, code, s);
}

// Every sliding attacker of the square (both sides) extends its attacks beyond
// it, up to and including the first occupied square; CloseSquare is the inverse.
template <bool kLog = false>
inline void OpenSquare(SearchContext& ctx, Square s) {
    attack_detail::UpdateBeyond<attack_detail::Append, kLog>(ctx, s);
}
template <bool kLog = false>
inline void CloseSquare(SearchContext& ctx, Square s) {
    attack_detail::UpdateBeyond<attack_detail::Erase, kLog>(ctx, s);
}

// True when the piece of that code standing on from attacks to on this board
// (sliders need every square between to be empty). Note the sense: true means
// "attacks".
bool PieceAttacksSquare(const uint8_t board[kBoardBytes], int code, Square from, Square to);

// True when a bishop could move between the two squares on an empty board.
inline bool SameDiagonal(Square a, Square b) {
    return a != b && (Relation(a, b) & kRelBishop);
}

// True when the side's attack entry for the square lists a piece on `from`.
inline bool EntryHasAttacker(const AttackEntry& entry, Square from) {
    return attack_detail::Matches(entry, from, entry.attackers) != 0;
}
