// What the service keeps of every game: where its text is, the header fields
// a filter looks at, and one record per distinct position of its main line.
// Both are stored as they are in the position index file.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "chess/gui_move.h"
#include "chess/gui_position.h"

namespace velmora::server {

inline constexpr std::uint32_t NoText = 0xFFFFFFFFu;

struct GameFacts {
    std::uint64_t offset = 0;      // of the game's first line in the PGN file
    std::uint32_t length = 0;      // bytes up to the next game
    std::uint32_t white = NoText;  // ids into the store's texts (case folded, UTF-8)
    std::uint32_t black = NoText;
    std::uint32_t site = NoText;
    std::uint32_t event = NoText;
    std::uint32_t date = NoText;  // "YYYY.MM.DD" with "??" for unknown parts; only
                                  // when the year is known
    std::uint32_t dateOrder = 0;  // YYYYMMDD, unknown parts 0: newest first
    std::int16_t whiteElo = 0;    // 0 = no rating
    std::int16_t blackElo = 0;
    std::uint8_t result = 3;  // game::GameResult
    std::uint8_t reserved[7] = {};
};
static_assert(sizeof(GameFacts) == 48);

// One position of a game's main line, with the move played from it. The
// key names the placement as the short position code does (the "ps" term);
// state and check tell positions with the same key apart for the tree.
//   bits 0-14   the move played from the position (PackMove), NoNextMove at the end
//   bits 15-23  the state: bit 0 White to move, bits 1-4 castling, bit 5 en
//               passant, bits 6-8 its file
//   bits 24-31  a check of the full code, which tells apart boards whose short
//               codes were cut off alike
struct PositionEntry {
    std::uint64_t key = 0;
    std::uint32_t game = 0;
    std::uint32_t packed = 0;

    std::uint16_t Move() const { return static_cast<std::uint16_t>(packed & 0x7FFF); }
    std::uint16_t State() const { return static_cast<std::uint16_t>((packed >> 15) & 0x1FF); }
    std::uint8_t Check() const { return static_cast<std::uint8_t>(packed >> 24); }
    static std::uint32_t Pack(std::uint16_t move, std::uint16_t state, std::uint8_t check) {
        return (move & 0x7FFFu) | (static_cast<std::uint32_t>(state & 0x1FF) << 15) |
               (static_cast<std::uint32_t>(check) << 24);
    }
};
static_assert(sizeof(PositionEntry) == 16);

inline constexpr std::uint16_t NoNextMove = 0x7FFF;

// from (0-63) | to (0-63) << 6 | promotion kind << 12 (0 none, 1 N, 2 B, 3 R, 4 Q);
// squares counted a1 = 0, b1 = 1, ..., h8 = 63.
std::uint16_t PackMove(const chess::GuiMove& move);
// The squares and promotion piece (coloured for `side`) of a packed move.
void UnpackMove(std::uint16_t packed, chess::Colour side, chess::Square& from, chess::Square& to,
                chess::PieceCode& promotion);

// The key of a placement: a 64-bit hash of its short position code.
std::uint64_t PlacementKey(const std::vector<std::uint8_t>& shortCode);
std::uint16_t PositionState(const chess::GuiPosition& position);
std::uint8_t FullCodeCheck(const std::vector<std::uint8_t>& fullCode);

// A 64-bit hash of bytes (not cryptographic), also the index file's checksum.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed = 0);

}  // namespace velmora::server
