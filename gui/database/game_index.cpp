#include "database/game_index.h"

#include <algorithm>
#include <unordered_set>

#include "database/game_scanner.h"

namespace velmora::database {

namespace {

void PutWord(std::string& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
}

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
        if (zero == at) {
            ++at;
            return true;
        }
        names.emplace_back(bytes.substr(at, zero - at));
        at = zero + 1;
    }
}

// Collects what the index keeps while the scanner reads the file.
class IndexSink : public GameScanner::Sink {
  public:
    // Names already in the index are known, so they are not listed twice.
    explicit IndexSink(GameIndex& index) : index_(index) {
        players_.insert(index.players.begin(), index.players.end());
        events_.insert(index.events.begin(), index.events.end());
    }

    void GameStart(std::uint64_t offset) override { index_.offsets.push_back(offset); }

    bool WantsValue(std::string_view name) const override {
        return name.size() == 5 &&
               (TagNameIs(name, "White") || TagNameIs(name, "Black") || TagNameIs(name, "Event"));
    }

    void Tag(const TagLine& tag) override {
        const bool player = TagNameIs(tag.name, "White") || TagNameIs(tag.name, "Black");
        if (!player && !TagNameIs(tag.name, "Event")) return;
        if (tag.escaped)
            value_ = tag.Value();
        else
            value_.assign(tag.rawValue);
        // A zero byte would end the name inside the list.
        value_.resize(std::min(value_.size(), value_.find('\0')));
        if (value_.empty() || IsUnknownTagValue(value_)) return;
        // Neighbouring games mostly share their event and often a player:
        // those need no lookup.
        std::string& recent =
            player ? recentPlayers_[tag.name[0] == 'B' || tag.name[0] == 'b'] : recentEvent_;
        if (value_ == recent) return;
        recent = value_;
        auto& seen = player ? players_ : events_;
        if (seen.find(value_) != seen.end()) return;
        seen.insert(value_);
        (player ? index_.players : index_.events).push_back(value_);
    }

  private:
    GameIndex& index_;
    std::unordered_set<std::string> players_, events_;
    std::string value_;  // reused, so known names cost no allocation
    std::string recentPlayers_[2], recentEvent_;
};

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
    index.offsets.reserve(countWord - 1);
    for (std::uint64_t k = 1; k < countWord; ++k) {
        const std::uint64_t entry = GetWord(bytes, 4 * k);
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

namespace {

// Scans the file from `from` (0 or the start of a game) to its end, adding
// what it finds to build.index.
IndexBuild Scan(FileOps& ops, const std::string& pgnPath, GameIndex index, std::uint64_t from,
                const ProgressFn& progress, std::uint64_t maxEntry) {
    IndexBuild build;
    build.index = std::move(index);
    FileHandle file(ops, ops.OpenRead(pgnPath));
    if (!file.IsOpen()) return build;
    const auto info = ops.StatOpen(file.Fd());
    if (!info) return build;
    build.pgnSize = info->size;
    // Every entry is at least its offset + 2; refuse before reading when the
    // file alone is too long for that.
    if (info->size > maxEntry) {
        build.status = IndexBuildStatus::TooLarge;
        return build;
    }
    IndexSink sink(build.index);
    GameScanner scanner(sink, from);
    std::vector<char> block(4 << 20);
    std::uint64_t done = from;
    for (;;) {
        const long long got = ops.ReadAt(file.Fd(), block.data(), block.size(), done);
        if (got < 0) return build;
        if (got == 0) break;
        scanner.Feed(std::string_view(block.data(), static_cast<std::size_t>(got)));
        done += static_cast<std::uint64_t>(got);
        if (progress) progress(done, std::max(done, info->size));
    }
    scanner.Finish();
    build.pgnSize = done;
    const std::uint64_t count = build.index.offsets.size();
    if (count > 0 && build.index.offsets.back() + count + 1 > maxEntry) {
        build.status = IndexBuildStatus::TooLarge;
        return build;
    }
    build.status = IndexBuildStatus::Ok;
    return build;
}

}  // namespace

IndexBuild BuildIndex(FileOps& ops, const std::string& pgnPath, const ProgressFn& progress,
                      std::uint64_t maxEntry) {
    return Scan(ops, pgnPath, GameIndex(), 0, progress, maxEntry);
}

IndexBuild ExtendIndex(FileOps& ops, const std::string& pgnPath, GameIndex index,
                       const ProgressFn& progress, std::uint64_t maxEntry) {
    // A scan that starts at a game's first tag line is in the same state
    // there as a scan from the file start, so only the last game (which may
    // have gone on) and what follows it need reading.
    std::uint64_t from = 0;
    if (!index.offsets.empty()) {
        from = index.offsets.back();
        index.offsets.pop_back();
    } else {
        index = GameIndex();
    }
    return Scan(ops, pgnPath, std::move(index), from, progress, maxEntry);
}

GameIndex BuildIndexOfText(std::string_view text) {
    GameIndex index;
    IndexSink sink(index);
    GameScanner scanner(sink);
    scanner.Feed(text);
    scanner.Finish();
    return index;
}

}  // namespace velmora::database
