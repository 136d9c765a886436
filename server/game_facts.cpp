/*
 * Packs moves and position states into a few bits and hashes position codes into keys and checks,
 * the parts of a PositionEntry. UnpackMove must mirror PackMove, and all hashing goes through
 * HashBytes, with one seed for keys and another for checks. These values are stored in the index
 * file, so changing a layout, seed or constant here breaks the match with files already written.
 */
#include "game_facts.h"

namespace velmora::server {

namespace {

int Index64(chess::Square s) {
    return chess::RankOf(s) * 8 + chess::FileOf(s);
}

chess::Square From64(int index) {
    return chess::MakeSquare(index % 8, index / 8);
}

// The index in this list is the stored promotion kind, so the order must not change.
constexpr chess::PieceCode PromotionKinds[] = {chess::Empty, chess::Knight, chess::Bishop,
                                               chess::Rook, chess::Queen};

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

}  // namespace

std::uint16_t PackMove(const chess::GuiMove& move) {
    unsigned kind = 0;
    for (unsigned k = 1; k < 5; ++k)
        if (move.promotion != chess::Empty && chess::KindOf(move.promotion) == PromotionKinds[k])
            kind = k;
    // e2 to e4 gives 12 | 28 << 6 = 1804. The largest value, 20479, stays below NoNextMove.
    return static_cast<std::uint16_t>(Index64(move.from) | (Index64(move.to) << 6) | (kind << 12));
}

void UnpackMove(std::uint16_t packed, chess::Colour side, chess::Square& from, chess::Square& to,
                chess::PieceCode& promotion) {
    from = From64(packed & 63);
    to = From64((packed >> 6) & 63);
    const unsigned kind = (packed >> 12) & 7;
    promotion = kind > 0 && kind < 5 ? (PromotionKinds[kind] | side) : chess::Empty;
}

std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t h = seed ^ (0x9E3779B97F4A7C15ull * (size + 1));
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ Mix(word)) * 0x100000001B3ull;
        h = (h << 27) | (h >> 37);
    }
    std::uint64_t last = 0;
    // Gathers up to seven leftover bytes, lowest first. The size mixed in tells a short tail from
    // one padded with zeros.
    for (std::size_t k = 0; i + k < size; ++k) last |= std::uint64_t{bytes[i + k]} << (8 * k);
    return Mix(h ^ Mix(last + size));
}

std::uint64_t PlacementKey(const std::vector<std::uint8_t>& shortCode) {
    return HashBytes(shortCode.data(), shortCode.size(), 0x5EED);
}

std::uint16_t PositionState(const chess::GuiPosition& p) {
    std::uint16_t state = p.whiteToMove ? 1 : 0;
    const std::uint32_t rights = p.CastlingRights();
    if (rights & chess::WhiteShortCastle) state |= 1 << 1;
    if (rights & chess::WhiteLongCastle) state |= 1 << 2;
    if (rights & chess::BlackShortCastle) state |= 1 << 3;
    if (rights & chess::BlackLongCastle) state |= 1 << 4;
    // A zero square means no en passant; on the e file this adds 32 + 256.
    if (const chess::Square ep = p.EnPassantSquare())
        state |= static_cast<std::uint16_t>((1 << 5) | (chess::FileOf(ep) << 6));
    return state;
}

std::uint8_t FullCodeCheck(const std::vector<std::uint8_t>& fullCode) {
    return static_cast<std::uint8_t>(HashBytes(fullCode.data(), fullCode.size(), 0xC0DE) >> 56);
}

}  // namespace velmora::server
