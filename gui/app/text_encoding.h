#pragma once

#include <string>
#include <string_view>

// GUI text is UTF-16 (std::u16string) throughout this library, the form the
// toolkit's own strings convert from without loss.
namespace velmora::app {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252, the code page
// older message files and password entries were written in.
std::u16string DecodeText(std::string_view bytes);

std::u16string DecodeWindows1252(std::string_view bytes);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u16string_view text);

// Widens ASCII text (digits, format output) without any decoding.
std::u16string WidenAscii(std::string_view ascii);

}  // namespace velmora::app
