// The layout of "book.pbk": 8-byte records sorted by ascending unsigned key,
// one record per book move, all records of a position adjacent. Shared by the
// engine's lookup and the book maker, so both agree on every byte.
#pragma once

#include <cstdint>

#include "board/types.h"

constexpr int kBookRecordBytes = 8;
// Black-to-move positions are kept apart from the same board with White to move.
constexpr uint32_t kBlackBookKeyXor = 0xaaaaaaaau;
// One lookup never counts more candidates than this; the book maker keeps
// every position within it in all modes.
constexpr int kMaxBookCandidates = 369;
// Mode 3 squares weights inside the signed weight byte; 11 * 11 still fits.
constexpr int kMaxBookWeight = 11;

enum BookMode : int {
    kBookOff = 0,
    kBookWide = 1,
    kBookNormal = 2,
    kBookTournament = 3,
    kBookBest = 4,
};

struct BookRecord {
    uint32_t key;
    uint8_t from;  // engine square 1 ... 64
    uint8_t to;
    uint8_t promotion;  // piece code with the mover's colour, 0 for none
    int8_t weight;      // below 1: never played
};

// The lock (Z2 word) of the position, changed for Black to move. Castling
// rights, en passant and the move counters are not part of it.
constexpr uint32_t BookKey(uint32_t lock, int side) {
    return side == kBlack ? lock ^ kBlackBookKeyXor : lock;
}

inline void EncodeBookRecord(const BookRecord& r, unsigned char out[kBookRecordBytes]) {
    out[0] = static_cast<unsigned char>(r.key);
    out[1] = static_cast<unsigned char>(r.key >> 8);
    out[2] = static_cast<unsigned char>(r.key >> 16);
    out[3] = static_cast<unsigned char>(r.key >> 24);
    out[4] = r.from;
    out[5] = r.to;
    out[6] = r.promotion;
    out[7] = static_cast<unsigned char>(r.weight);
}

inline BookRecord DecodeBookRecord(const unsigned char in[kBookRecordBytes]) {
    BookRecord r;
    r.key = static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
            static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
    r.from = in[4];
    r.to = in[5];
    r.promotion = in[6];
    r.weight = static_cast<int8_t>(in[7]);
    return r;
}
