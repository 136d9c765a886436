/*
 * Turns a file or a text in memory into lines by means of one cursor, pos_, that runs through the
 * current block up to end_. Peek calls Fill when the cursor reaches end_; a text in memory is a
 * single block, so there Fill just reports the end. Pushed-back lines form a stack that ReadLine
 * and NextOffset look at before the cursor, and that Seek empties.
 */
#include "game/pgn_line_reader.h"

#include <sys/types.h>

namespace velmora::game {

namespace {
constexpr std::size_t BlockSize = 1 << 16;
}

PgnLineReader::PgnLineReader(std::FILE* file) : file_(file), buffer_(BlockSize) {}

PgnLineReader::PgnLineReader(std::string_view text) : memory_(text) {
    end_ = text.size();
}

bool PgnLineReader::Fill() {
    if (!file_) return false;
    // Must come before end_ is reset: the old block's length moves the offset on, from 0 to 65536
    // after a first full block.
    bufferOffset_ += end_;
    pos_ = end_ = 0;
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (got == 0 && std::ferror(file_)) failed_ = true;
    end_ = got;
    return got > 0;
}

int PgnLineReader::Peek() {
    if (pos_ == end_ && !Fill()) return -1;
    const char c = file_ ? buffer_[pos_] : memory_[pos_];
    // Without the cast, a byte 0xFF would be -1 where char is signed and would look like the end
    // of the input.
    return static_cast<unsigned char>(c);
}

int PgnLineReader::Get() {
    const int c = Peek();
    if (c >= 0) ++pos_;
    return c;
}

std::uint64_t PgnLineReader::NextOffset() const {
    if (!pushed_.empty()) return pushed_.back().offset;
    return bufferOffset_ + pos_;
}

bool PgnLineReader::ReadLine(std::string& line) {
    if (!pushed_.empty()) {
        line = std::move(pushed_.back().line);
        lineOffset_ = pushed_.back().offset;
        lineNumber_ = pushed_.back().lineNumber;
        lineHadMark_ = pushed_.back().hadMark;
        pushed_.pop_back();
        return true;
    }
    line.clear();
    lineOffset_ = bufferOffset_ + pos_;
    int c = Get();
    if (c < 0 && line.empty()) return false;
    ++lineNumber_;
    while (c >= 0) {
        if (c == '\n') break;
        if (c == '\r') {
            // Peek refills the buffer if needed, so a CR LF split between two blocks is still one
            // line end.
            if (Peek() == '\n') Get();
            break;
        }
        // Copy the run up to the next line end in one go.
        line.push_back(static_cast<char>(c));
        const char* data = file_ ? buffer_.data() : memory_.data();
        std::size_t run = pos_;
        while (run < end_ && data[run] != '\n' && data[run] != '\r') ++run;
        line.append(data + pos_, run - pos_);
        pos_ = run;
        c = Get();
    }
    // Files joined with cat keep their byte-order marks at the start of
    // lines in the middle; a mark is never part of the text.
    lineHadMark_ = line.starts_with("\xEF\xBB\xBF");
    if (lineHadMark_) line.erase(0, 3);
    return true;
}

void PgnLineReader::PushBack(std::string line) {
    PushBack(std::move(line), lineOffset_, lineNumber_, lineHadMark_);
}

void PgnLineReader::PushBack(std::string line, std::uint64_t offset, std::uint64_t lineNumber,
                             bool hadMark) {
    pushed_.push_back({std::move(line), offset, lineNumber, hadMark});
}

bool PgnLineReader::Seek(std::uint64_t offset) {
    pushed_.clear();
    lineNumber_ = 0;
    if (file_) {
        if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        bufferOffset_ = offset;
        pos_ = end_ = 0;
        return true;
    }
    if (offset > memory_.size()) return false;
    pos_ = static_cast<std::size_t>(offset);
    return true;
}

}  // namespace velmora::game
