#include "database/game_scanner.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    while (i < n) {
        const std::size_t j = NextLineEnd(data, i, n);
        if (j == n) {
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

namespace {

// The first of two bytes in data[i, n), or n.
std::size_t FindEither(const char* data, std::size_t i, std::size_t n, char a, char b) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: lines are short and many, and two calls to
    // memchr per line cost more than this.
    const __m128i wantA = _mm_set1_epi8(a);
    const __m128i wantB = _mm_set1_epi8(b);
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, wantA), _mm_cmpeq_epi8(block, wantB)));
        if (mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (i < n && data[i] != a && data[i] != b) ++i;
    return i;
}

}  // namespace

std::size_t GameScanner::NextLineEnd(const char* data, std::size_t i, std::size_t n) {
    return FindEither(data, i, n, '\n', '\r');
}

void GameScanner::Finish() {
    if (!carry_.empty()) {
        Line(carry_, lineStart_);
        carry_.clear();
    }
    pendingCR_ = false;
}

bool GameScanner::NameSeenInHeader(std::string_view name) const {
    std::string_view names = headerNames_;
    while (!names.empty()) {
        const std::size_t end = names.find('\0');
        if (TagNameIs(names.substr(0, end), name)) return true;
        names.remove_prefix(end + 1);
    }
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
            NoteName(name);
            TagLine tag;
            if (sink_.WantsValue(name) && ParseTagLine(line, tag)) sink_.Tag(tag);
            return;
        }
        TagLine tag;
        if (ParseTagLine(line, tag)) {
            if (state_ != State::Header || (blankLineInHeader_ && NameSeenInHeader(tag.name)))
                StartGame(offset);
            NoteName(tag.name);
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
        const std::size_t at = FindEither(p, 0, size, '{', ';');
        // ";" comments out the rest of the line, braces included.
        if (at == size || p[at] == ';') return;
        p += at;
        inComment_ = true;
        ++p;
    }
}

}  // namespace velmora::database
