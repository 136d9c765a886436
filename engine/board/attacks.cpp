#include "board/attacks.h"

#include "board/tables.h"

namespace {

inline void Append(AttackEntry& e, Square from, bool slider) {
    e.squares[e.attackers++] = static_cast<uint8_t>(from);
    e.sliderAttackers += slider;
}

// Removal moves the last attacker into the gap.
inline void Erase(AttackEntry& e, Square from, bool slider) {
    uint32_t n = e.attackers;
    for (uint32_t i = 0; i < n; ++i) {
        if (e.squares[i] == from) {
            e.squares[i] = e.squares[n - 1];
            e.attackers = n - 1;
            e.sliderAttackers -= slider;
            return;
        }
    }
}

}  // namespace

namespace {

// Visits every square the piece on s attacks and updates that square's
// entry; adding and removing differ only in the update.
template <void (*Update)(AttackEntry&, Square, bool)>
void UpdateAttacks(SearchContext& ctx, int colour, int code, Square s) {
    AttackEntry* half = ctx.attackTable[colour];
    int row = kPieceRow[code];
    if (!IsSlider(code)) {
        for (const uint8_t* t = boardTables.steps[row][s]; *t; ++t) Update(half[*t], s, false);
        return;
    }
    const uint8_t* next = boardTables.next[row][s];
    const uint8_t* skip = boardTables.skip[row][s];
    for (int t = next[s]; t;) {
        Update(half[t], s, true);
        t = ctx.board[t] ? skip[t] : next[t];
    }
}

}  // namespace

void AddAttacks(SearchContext& ctx, int colour, int code, Square s) {
    UpdateAttacks<Append>(ctx, colour, code, s);
}

void RemoveAttacks(SearchContext& ctx, int colour, int code, Square s) {
    UpdateAttacks<Erase>(ctx, colour, code, s);
}

void OpenSquare(SearchContext& ctx, Square v) {
    for (int colour = 0; colour < 2; ++colour) {
        AttackEntry* half = ctx.attackTable[colour];
        const AttackEntry& e = half[v];
        if (!e.sliderAttackers) continue;
        for (uint32_t i = 0; i < e.attackers; ++i) {
            Square a = e.squares[i];
            if (!IsSlider(ctx.board[a])) continue;
            for (const uint8_t* t = boardTables.beyond[v][a]; *t; ++t) {
                Append(half[*t], a, true);
                if (ctx.board[*t]) break;
            }
        }
    }
}

void CloseSquare(SearchContext& ctx, Square v) {
    for (int colour = 0; colour < 2; ++colour) {
        AttackEntry* half = ctx.attackTable[colour];
        const AttackEntry& e = half[v];
        if (!e.sliderAttackers) continue;
        for (uint32_t i = 0; i < e.attackers; ++i) {
            Square a = e.squares[i];
            if (!IsSlider(ctx.board[a])) continue;
            for (const uint8_t* t = boardTables.beyond[v][a]; *t; ++t) {
                Erase(half[*t], a, true);
                if (ctx.board[*t]) break;
            }
        }
    }
}

bool PieceAttacksSquare(const uint8_t board[kBoardBytes], int code, Square from, Square to) {
    static constexpr uint8_t kKindBits[16] = {
        0, kRelKing, kRelWhitePawn, kRelKnight, 0, kRelBishop, kRelRook, kRelQueen,
        0, kRelKing, kRelBlackPawn, kRelKnight, 0, kRelBishop, kRelRook, kRelQueen};
    if (from == to || !(Relation(from, to) & kKindBits[code & 15])) return false;
    if (!IsSlider(code)) return true;
    int step = boardTables.direction[from][to];
    for (Square s = from + step; s != to; s += step)
        if (board[s]) return false;
    return true;
}

bool SameDiagonal(Square a, Square b) {
    return a != b && (Relation(a, b) & kRelBishop);
}

bool EntryHasAttacker(const AttackEntry& entry, Square from) {
    for (uint32_t i = 0; i < entry.attackers; ++i)
        if (entry.squares[i] == from) return true;
    return false;
}
