#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::app {

// The byte form of "Velmora.cfg": 32-bit little-endian numbers and wide
// strings in the framework's archive form (0xFF, 0xFFFE, a length of one, three
// or seven bytes, then UTF-16LE characters without a terminator).
class ConfigWriter {
  public:
    void WriteInt32(std::int32_t value);
    void WriteString(std::u16string_view text);
    const std::string& Bytes() const { return bytes_; }

  private:
    void WriteByte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void WriteUint16(std::uint16_t value);
    void WriteUint32(std::uint32_t value);

    std::string bytes_;
};

// Reads what ConfigWriter writes. Every read fails once the bytes run out or a
// string is malformed, and the reader stays failed, so a caller may read a
// whole record and test once at the end.
class ConfigReader {
  public:
    // Longer than any path the program stores; a longer length means the file
    // is damaged.
    static constexpr std::size_t kMaxStringLength = 32767;

    // The bytes must outlive the reader.
    explicit ConfigReader(std::string_view bytes) : bytes_(bytes) {}

    bool ReadInt32(std::int32_t& value);
    bool ReadString(std::u16string& text);

    bool Failed() const { return failed_; }
    std::size_t Remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }

  private:
    bool ReadByte(std::uint8_t& value);
    bool ReadUint16(std::uint16_t& value);
    bool ReadUint32(std::uint32_t& value);
    bool Fail() { return !(failed_ = true); }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// A record that another part of the program stores inside "Velmora.cfg" (the
// level record). Loading is two-phase so that a file that turns out to be
// damaged further on changes nothing: Read keeps what it read aside, Commit
// makes it current once the whole file has been read.
class ConfigSection {
  public:
    virtual ~ConfigSection() = default;
    virtual void Write(ConfigWriter& out) const = 0;
    virtual bool Read(ConfigReader& in) = 0;
    virtual void Commit() = 0;
};

}  // namespace velmora::app
