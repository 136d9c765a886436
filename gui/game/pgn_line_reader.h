// Reads a PGN file line by line in binary, whatever the line ends: CR LF,
// LF alone or CR alone all end a line, and none of them is part of it. Lines
// of any length are read whole. A UTF-8 byte-order mark at the start of a
// line (the file's first, or one where files were joined) is dropped. The
// file is read in blocks, never loaded whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::game {

class PgnLineReader {
  public:
    // Reads from an open file it does not own (opened "rb").
    explicit PgnLineReader(std::FILE* file);
    // Reads from text in memory (which must outlive the reader).
    explicit PgnLineReader(std::string_view text);
    PgnLineReader(const PgnLineReader&) = delete;
    PgnLineReader& operator=(const PgnLineReader&) = delete;

    // The next line without its line end; false at the end of the input.
    bool ReadLine(std::string& line);
    // The line just read will be read again by the next ReadLine. Lines
    // pushed back are read again in the reverse order of pushing.
    void PushBack(std::string line);
    // Pushes back an earlier line with the offset and number it was read at.
    void PushBack(std::string line, std::uint64_t offset, std::uint64_t lineNumber,
                  bool hadMark = false);

    // Byte offset of the first byte of the line last read, and of the line
    // the next ReadLine returns.
    std::uint64_t LineOffset() const { return lineOffset_; }
    std::uint64_t NextOffset() const;
    // 1-based number of the line last read.
    std::uint64_t LineNumber() const { return lineNumber_; }
    // The line last read began with a byte-order mark, which was dropped.
    bool LineHadByteOrderMark() const { return lineHadMark_; }

    // Moves to a byte offset (file input: fseeko; memory: index). Drops
    // lines pushed back. The line number restarts at 1 from there.
    bool Seek(std::uint64_t offset);
    // True when reading stopped because of an I/O error.
    bool Failed() const { return failed_; }

  private:
    struct Pushed {
        std::string line;
        std::uint64_t offset;
        std::uint64_t lineNumber;
        bool hadMark;
    };

    bool Fill();
    int Peek();
    int Get();

    std::FILE* file_ = nullptr;
    std::string_view memory_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t bufferOffset_ = 0;  // file offset of buffer_[0]
    std::uint64_t lineOffset_ = 0;
    std::uint64_t lineNumber_ = 0;
    bool lineHadMark_ = false;
    std::vector<Pushed> pushed_;
    bool failed_ = false;
};

}  // namespace velmora::game
