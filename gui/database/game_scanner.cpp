#include "database/game_scanner.h"

#include <cstring>

namespace velmora::database {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

void GameScanner::Feed(std::string_view bytes) {
    const char* data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    if (pendingCR_ && n > 0) {
        pendingCR_ = false;
        if (data[0] == '\n') {
            i = 1;
            lineStart_ = offset_ + 1;
        }
    }
    // The next LF is looked up once and reused while lines end before it, so
    // a file of CR line ends is not searched again for every line.
    const char* nextLf = nullptr;
    bool lfLooked = false;
    while (i < n) {
        if (!lfLooked || (nextLf && nextLf < data + i)) {
            nextLf = static_cast<const char*>(std::memchr(data + i, '\n', n - i));
            lfLooked = true;
        }
        const std::size_t limit = nextLf ? static_cast<std::size_t>(nextLf - data) : n;
        const auto* cr = static_cast<const char*>(std::memchr(data + i, '\r', limit - i));
        std::size_t j;
        if (cr) {
            j = static_cast<std::size_t>(cr - data);
        } else if (nextLf) {
            j = limit;
        } else {
            carry_.append(data + i, n - i);
            break;
        }
        if (carry_.empty()) {
            Line(std::string_view(data + i, j - i), lineStart_);
        } else {
            carry_.append(data + i, j - i);
            Line(carry_, lineStart_);
            carry_.clear();
        }
        std::size_t next = j + 1;
        if (data[j] == '\r') {
            if (j + 1 < n) {
                if (data[j + 1] == '\n') next = j + 2;
            } else {
                pendingCR_ = true;
            }
        }
        lineStart_ = offset_ + next;
        i = next;
    }
    offset_ += n;
}

void GameScanner::Finish() {
    if (!carry_.empty()) {
        Line(carry_, lineStart_);
        carry_.clear();
    }
    pendingCR_ = false;
}

bool GameScanner::NameSeenInHeader(std::string_view name) const {
    for (const std::string& seen : headerNames_)
        if (TagNameIs(seen, name)) return true;
    return false;
}

void GameScanner::StartGame(std::uint64_t offset) {
    state_ = State::Header;
    blankLineInHeader_ = false;
    headerNames_.clear();
    sink_.GameStart(offset);
}

void GameScanner::Line(std::string_view line, std::uint64_t offset) {
    if (offset == 0 && line.substr(0, 3) == ByteOrderMark) {
        line.remove_prefix(3);
        offset = 3;
    }
    if (inComment_) {
        ScanMovetext(line);
        return;
    }
    std::size_t k = 0;
    while (k < line.size() && IsBlank(line[k])) ++k;
    if (k == line.size()) {
        if (state_ == State::Header) blankLineInHeader_ = true;
        return;
    }
    if (k == 0 && line[0] == '%') return;  // escape line: ignored by every reader
    if (line[k] == '[') {
        // Inside a header every line that starts with "[" belongs to it, so
        // only the tags the sink keeps need reading in full.
        std::string_view name;
        if (state_ == State::Header && !blankLineInHeader_ && TagNameOf(line, name)) {
            headerNames_.emplace_back(name);
            TagLine tag;
            if (sink_.WantsValue(name) && ParseTagLine(line, tag)) sink_.Tag(tag);
            return;
        }
        TagLine tag;
        if (ParseTagLine(line, tag)) {
            if (state_ != State::Header || (blankLineInHeader_ && NameSeenInHeader(tag.name)))
                StartGame(offset);
            headerNames_.emplace_back(tag.name);
            if (sink_.WantsValue(tag.name)) sink_.Tag(tag);
            return;
        }
        // A damaged tag line inside a header still belongs to that header.
        if (state_ != State::Movetext) return;
        ScanMovetext(line);
        return;
    }
    if (state_ == State::BeforeFirstGame) return;
    state_ = State::Movetext;
    ScanMovetext(line);
}

void GameScanner::ScanMovetext(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if (inComment_) {
            const void* close = std::memchr(p, '}', static_cast<std::size_t>(end - p));
            if (!close) return;
            inComment_ = false;
            p = static_cast<const char*>(close) + 1;
            continue;
        }
        const auto size = static_cast<std::size_t>(end - p);
        const auto* open = static_cast<const char*>(std::memchr(p, '{', size));
        const auto* semicolon = static_cast<const char*>(std::memchr(p, ';', size));
        // ";" comments out the rest of the line, braces included.
        if (semicolon && (!open || semicolon < open)) return;
        if (!open) return;
        p = open;
        inComment_ = true;
        ++p;
    }
}

}  // namespace velmora::database
