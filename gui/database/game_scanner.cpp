/*
 * Cuts a PGN byte stream, fed in blocks of any size, into lines and tells a sink where games start
 * and which tags they have. Line ends may be LF, CR LF or CR, and a line split between blocks is
 * collected until its end arrives. Blocks must come in file order without gaps, because offsets
 * are counted from the bytes fed, and Finish must follow the last one.
 */
#include "database/game_scanner.h"

namespace velmora::database {

void GameScanner::Feed(std::string_view bytes) {
    const char* data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    // The last block ended in CR, so an LF here completes that line end. After "ab\r" the next
    // line is put at offset 3; "\ncd" moves it to 4.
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

std::size_t GameScanner::NextLineEnd(const char* data, std::size_t i, std::size_t n) {
    return game::FindEitherByte(data, i, n, '\n', '\r');
}

void GameScanner::Finish() {
    if (!carry_.empty()) {
        Line(carry_, lineStart_);
        carry_.clear();
    }
    pendingCR_ = false;
}

void GameScanner::Line(std::string_view line, std::uint64_t offset) {
    // A byte-order mark may stand at the start of any line where files were
    // joined. A game at the very start of the file begins after it; anywhere
    // else the mark goes with the game that follows it.
    if (line.starts_with(game::ByteOrderMark)) {
        line.remove_prefix(game::ByteOrderMark.size());
        if (offset == 0) offset = game::ByteOrderMark.size();
    }
    const game::GameBounds::Role role = bounds_.Line(line, offset);
    // No return here: the line that starts a game may itself carry a tag, which the sink gets
    // after the start.
    if (role == game::GameBounds::Role::GameStart) {
        sink_.GameStart(bounds_.StartOffset());
    } else if (role != game::GameBounds::Role::Header) {
        return;
    }
    const std::string_view name = bounds_.TagName();
    // Asking the sink by name first saves parsing tags it does not want.
    if (name.empty() || !sink_.WantsValue(name)) return;
    TagLine tag;
    if (ParseTagLine(game::TrimPgnBlanks(line), tag)) sink_.Tag(tag);
}

}  // namespace velmora::database
