// Position and pawn keys: XORs of two fixed random tables over the occupied squares.
#pragma once

#include <array>
#include <cstdint>

#include "board/types.h"

// [piece code * 65 + square]; the square-0 word of every row is 0, every other
// word non-zero. Books and learning files hold keys made with these tables.
extern const std::array<uint32_t, 16 * kBoardBytes> Z1;
extern const std::array<uint32_t, 16 * kBoardBytes> Z2;

// The two words of each entry in one: Z1 in the low half, Z2 in the high
// half, as key and lock sit side by side in a ply record.
extern const std::array<uint64_t, 16 * kBoardBytes> kKeyPairs;

struct KeyPair {
    uint32_t key;   // Z1 word
    uint32_t lock;  // Z2 word
};

KeyPair ComputeKeys(const uint8_t board[kBoardBytes]);
// Over the pawns only; the pawn lock starts from 1.
KeyPair ComputePawnKeys(const uint8_t board[kBoardBytes]);
