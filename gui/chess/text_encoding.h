// The one decoder of outside text: message files, game texts (names, tags,
// comments), file names, the password entry's name. Such text is UTF-8 when
// it is valid UTF-8 and otherwise Windows-1252, the code page older message
// and PGN files were written in. Program text is UTF-16 (std::u16string), the
// form the toolkit's strings convert from without loss.
#pragma once

#include <string>
#include <string_view>

namespace velmora::chess {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
std::u16string DecodeText(std::string_view bytes);

std::u16string DecodeWindows1252(std::string_view bytes);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u16string_view text);

}  // namespace velmora::chess
