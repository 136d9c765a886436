/*
 * Converts a game index to the bytes of its file form and back, and builds one from PGN text in
 * memory. Encoding and decoding mirror each other: little-endian words for the count and the
 * offsets, then two name lists. Decoding checks each part as it reads and gives nothing rather
 * than a partial index.
 */
#include "database/game_index.h"

#include <algorithm>

#include "database/game_scanner.h"
#include "database/index_sink.h"

namespace velmora::database {

namespace {

void PutWord(std::string& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
}

// The caller must have checked that four bytes stand at `at`. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended over the higher bits.
std::uint32_t GetWord(std::string_view bytes, std::size_t at) {
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[at + i]);
    return word;
}

// Reads a name list starting at `at`: names up to the empty one that ends it.
// False when the list runs past the end of the bytes.
bool ReadNames(std::string_view bytes, std::size_t& at, std::vector<std::string>& names) {
    for (;;) {
        if (at >= bytes.size()) return false;
        const std::size_t zero = bytes.find('\0', at);
        if (zero == std::string_view::npos) return false;
        // An empty name reads as the terminator, so the lists must hold non-empty names only; `at`
        // is left where the next list starts.
        if (zero == at) {
            ++at;
            return true;
        }
        names.emplace_back(bytes.substr(at, zero - at));
        at = zero + 1;
    }
}

}  // namespace

bool IsUnknownTagValue(std::string_view value) {
    return value == "?" || value.substr(0, 4) == "????";
}

std::optional<std::string> EncodeIndex(const GameIndex& index, std::uint64_t maxEntry) {
    const std::uint64_t count = index.offsets.size();
    if (count + 1 > maxEntry) return std::nullopt;
    std::string out;
    std::size_t names = 2;
    for (const auto& p : index.players) names += p.size() + 1;
    for (const auto& e : index.events) names += e.size() + 1;
    out.reserve(4 * (count + 1) + names);
    PutWord(out, static_cast<std::uint32_t>(count + 1));
    for (std::uint64_t k = 1; k <= count; ++k) {
        // Game 1 at offset 0 is stored as 2, game 2 at offset 700 as 703. The 64-bit sum lets the
        // check see a value that 32 bits would cut.
        const std::uint64_t entry = index.offsets[k - 1] + k + 1;
        if (entry > maxEntry) return std::nullopt;
        PutWord(out, static_cast<std::uint32_t>(entry));
    }
    for (const auto& p : index.players) out.append(p).push_back('\0');
    out.push_back('\0');
    for (const auto& e : index.events) out.append(e).push_back('\0');
    out.push_back('\0');
    return out;
}

std::optional<GameIndex> DecodeIndex(std::string_view bytes, std::uint64_t pgnSize) {
    if (bytes.size() < 4) return std::nullopt;
    const std::uint64_t countWord = GetWord(bytes, 0);
    if (countWord == 0) return std::nullopt;
    const std::uint64_t tableEnd = 4 * countWord;
    // Offsets only, or too short to hold the two list terminators.
    if (bytes.size() < tableEnd + 2) return std::nullopt;
    GameIndex index;
    // The size check above bounds countWord, so a damaged count cannot cause a huge reservation.
    index.offsets.reserve(countWord - 1);
    for (std::uint64_t k = 1; k < countWord; ++k) {
        const std::uint64_t entry = GetWord(bytes, 4 * k);
        // A smaller entry would wrap around in the unsigned subtraction below.
        if (entry < k + 1) return std::nullopt;
        const std::uint64_t offset = entry - k - 1;
        if (offset >= pgnSize) return std::nullopt;
        if (!index.offsets.empty() && offset <= index.offsets.back()) return std::nullopt;
        index.offsets.push_back(offset);
    }
    std::size_t at = tableEnd;
    if (!ReadNames(bytes, at, index.players) || !ReadNames(bytes, at, index.events))
        return std::nullopt;
    if (at != bytes.size()) return std::nullopt;
    return index;
}

GameIndex BuildIndexOfText(std::string_view text) {
    GameIndex index;
    IndexSink sink(index);
    GameScanner scanner(sink);
    scanner.Feed(text);
    // A last line without a line end is scanned only here.
    scanner.Finish();
    return index;
}

}  // namespace velmora::database
