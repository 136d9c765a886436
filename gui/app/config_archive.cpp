/*
 * Writes and reads the settings file's integers and strings, low byte first. Wider integers are
 * built from narrower ones, so every read ends in ReadByte, which checks the bounds and refuses
 * once failed_ is set; callers need only pass the false on.
 */
#include "app/config_archive.h"

namespace velmora::app {

void ConfigWriter::WriteUint16(std::uint16_t value) {
    WriteByte(value & 0xFF);
    WriteByte(value >> 8);
}

void ConfigWriter::WriteUint32(std::uint32_t value) {
    WriteUint16(value & 0xFFFF);
    WriteUint16(value >> 16);
}

void ConfigWriter::WriteInt32(std::int32_t value) {
    WriteUint32(static_cast<std::uint32_t>(value));
}

void ConfigWriter::WriteString(std::u16string_view text) {
    WriteByte(0xFF);
    WriteUint16(0xFFFE);  // marks UTF-16 text
    const std::size_t length = text.size();
    // The length takes one, three or seven bytes: 3 is written as 03, and 300 as FF 2C 01.
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else {
        WriteByte(0xFF);
        // 0xFFFF announces a 32-bit length, so it cannot be a 16-bit length itself; 0xFFFE takes
        // the long form as well.
        if (length < 0xFFFE) {
            WriteUint16(static_cast<std::uint16_t>(length));
        } else {
            WriteUint16(0xFFFF);
            WriteUint32(static_cast<std::uint32_t>(length));
        }
    }
    for (char16_t c : text) WriteUint16(c);
}

bool ConfigReader::ReadByte(std::uint8_t& value) {
    // pos_ moves on only after this check, which keeps the subtraction from wrapping below zero.
    if (failed_ || bytes_.size() - pos_ < 1) return Fail();
    value = static_cast<std::uint8_t>(bytes_[pos_++]);
    return true;
}

bool ConfigReader::ReadUint16(std::uint16_t& value) {
    std::uint8_t lo, hi;
    if (!ReadByte(lo) || !ReadByte(hi)) return false;
    value = static_cast<std::uint16_t>(lo | (hi << 8));
    return true;
}

bool ConfigReader::ReadUint32(std::uint32_t& value) {
    std::uint16_t lo, hi;
    if (!ReadUint16(lo) || !ReadUint16(hi)) return false;
    value = lo | (static_cast<std::uint32_t>(hi) << 16);
    return true;
}

bool ConfigReader::ReadInt32(std::int32_t& value) {
    std::uint32_t raw;
    if (!ReadUint32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool ConfigReader::ReadString(std::u16string& text) {
    std::uint8_t mark;
    std::uint16_t unicode;
    if (!ReadByte(mark) || !ReadUint16(unicode)) return false;
    if (mark != 0xFF || unicode != 0xFFFE) return Fail();

    std::uint8_t shortLength;
    if (!ReadByte(shortLength)) return false;
    std::uint32_t length = shortLength;
    if (shortLength == 0xFF) {
        std::uint16_t midLength;
        if (!ReadUint16(midLength)) return false;
        length = midLength;
        if (midLength == 0xFFFF && !ReadUint32(length)) return false;
    }
    // Checked before reserve, so a damaged length cannot ask for a huge buffer. Halving the
    // remaining bytes avoids the overflow that doubling the length could cause, and text is still
    // unchanged when this fails.
    if (length > kMaxStringLength || length > Remaining() / 2) return Fail();

    text.clear();
    text.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        std::uint16_t c;
        // The result can be ignored because the check above found two bytes for each character.
        ReadUint16(c);
        text.push_back(static_cast<char16_t>(c));
    }
    return true;
}

}  // namespace velmora::app
