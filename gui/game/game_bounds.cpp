/*
 * Sorts the lines of a PGN text into games as they arrive, keeping only a small state between
 * calls: the section being read, whether a brace comment is open, and the tag names of the current
 * header. Line decides from the start of the line and that state, while ScanText carries comments
 * across line ends. Lines must therefore come in order, blank ones included, since a blank line
 * changes how a later tag line is taken.
 */
#include "game/game_bounds.h"

#include <cstring>

#include "game/tag_line.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::game {

std::size_t FindEitherByte(const char* data, std::size_t i, std::size_t n, char a, char b) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: lines are short and many, and two calls to
    // memchr per line cost more than this.
    const __m128i wantA = _mm_set1_epi8(a);
    const __m128i wantB = _mm_set1_epi8(b);
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, wantA), _mm_cmpeq_epi8(block, wantB)));
        // The lowest set bit belongs to the earliest byte of the block, so counting trailing zeros
        // gives the first match.
        if (mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (i < n && data[i] != a && data[i] != b) ++i;
    return i;
}

namespace {

bool IsTagLine(std::string_view trimmed) {
    TagLine tag;
    return ParseTagLine(trimmed, tag);
}

}  // namespace

// A line such as "{a} 1.e4 {b" has content and also leaves the comment open for the next line.
bool GameBounds::ScanText(std::string_view text, bool wantContent) {
    const char* p = text.data();
    const char* end = p + text.size();
    bool content = false;
    while (p < end) {
        if (inComment_) {
            const void* close = std::memchr(p, '}', static_cast<std::size_t>(end - p));
            if (!close) return content;
            inComment_ = false;
            p = static_cast<const char*>(close) + 1;
            continue;
        }
        const auto size = static_cast<std::size_t>(end - p);
        const std::size_t at = FindEitherByte(p, 0, size, '{', ';');
        if (wantContent && !content) {
            for (std::size_t k = 0; k < at; ++k) {
                if (!IsPgnBlank(p[k])) {
                    content = true;
                    break;
                }
            }
        }
        // ";" comments out the rest of the line, braces included.
        if (at == size || p[at] == ';') return content;
        inComment_ = true;
        p += at + 1;
    }
    return content;
}

bool GameBounds::NameSeenInHeader(std::string_view name) const {
    std::string_view names = headerNames_;
    while (!names.empty()) {
        // Each stored name has its own zero byte, so find succeeds and end + 1 stays within the
        // text.
        const std::size_t end = names.find('\0');
        if (TagNameIs(names.substr(0, end), name)) return true;
        names.remove_prefix(end + 1);
    }
    return false;
}

// Leaves inComment_ alone: the line that begins a game without tags may already have opened a
// brace comment that goes on.
GameBounds::Role GameBounds::StartGame(std::uint64_t offset, State state) {
    state_ = state;
    startOffset_ = offset;
    pending_ = false;
    blankLineInHeader_ = false;
    headerNames_.clear();
    return Role::GameStart;
}

GameBounds::Role GameBounds::StartHeader(std::string_view tagLine, std::uint64_t offset) {
    inComment_ = false;
    StartGame(offset, State::Header);
    std::string_view name;
    if (TagNameOf(tagLine, name)) NoteName(name);
    tagName_ = name;
    return Role::GameStart;
}

GameBounds::Role GameBounds::Line(std::string_view line, std::uint64_t offset) {
    const std::string_view t = TrimPgnBlanks(line);
    const bool blank = t.empty();
    const bool afterBlank = previousBlank_;
    previousBlank_ = blank;
    tagName_ = {};

    if (inComment_) {
        // An unclosed comment ends before a tag line that follows a blank line.
        if (afterBlank && !blank && t[0] == '[' && IsTagLine(t)) return StartHeader(t, offset);
        // Content matters only before the first game, where it decides whether one begins.
        const bool content = ScanText(t, state_ == State::BeforeFirstGame);
        if (state_ != State::BeforeFirstGame) return Role::Movetext;
        // So far a comment before the first move of a game without tags.
        return content ? StartGame(pendingOffset_, State::Movetext) : Role::Outside;
    }

    switch (state_) {
        case State::BeforeFirstGame: {
            if (blank || t[0] == '%') return Role::Outside;
            std::string_view name;
            if (TagNameOf(t, name)) {
                StartGame(offset, State::Header);
                NoteName(name);
                tagName_ = name;
                return Role::GameStart;
            }
            // Kept from the first comment line: comments at offsets 0 and 20 and a move at 40 give
            // a game starting at 0.
            if (!pending_) pendingOffset_ = offset;
            if (ScanText(t, true)) return StartGame(pendingOffset_, State::Movetext);
            pending_ = true;
            return Role::Outside;
        }
        case State::Header: {
            if (blank) {
                blankLineInHeader_ = true;
                return Role::Header;
            }
            if (t[0] == '%') return Role::Header;
            if (t[0] == '[') {
                std::string_view name;
                if (!TagNameOf(t, name)) return Role::Header;
                // The names must be looked up before StartGame clears them. After Event, White and
                // a blank line, a second Event tag begins a new game, while a Black tag still
                // belongs to this header.
                const bool next = blankLineInHeader_ && NameSeenInHeader(name) && IsTagLine(t);
                if (next) StartGame(offset, State::Header);
                NoteName(name);
                tagName_ = name;
                return next ? Role::GameStart : Role::Header;
            }
            state_ = State::Movetext;
            // The first movetext line may open a brace comment, so it is scanned even though its
            // role is settled.
            ScanText(t, false);
            return Role::Movetext;
        }
        case State::Movetext:
            if (blank || t[0] == '%') return Role::Movetext;
            if (t[0] == '[' && IsTagLine(t)) return StartHeader(t, offset);
            ScanText(t, false);
            return Role::Movetext;
    }
    return Role::Movetext;
}

}  // namespace velmora::game
