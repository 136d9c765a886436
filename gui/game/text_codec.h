// Game texts (names, tags, comments) are kept as the bytes of the file.
// For display they are decoded: as UTF-8 when they are valid UTF-8, else as
// Windows-1252, the code page most old PGN files were written in.
#pragma once

#include <string>
#include <string_view>

namespace velmora::game {

bool IsValidUtf8(std::string_view bytes);
std::u16string DecodeGameText(std::string_view bytes);
// Text typed in the program (UTF-16) as the UTF-8 bytes a game keeps.
std::string EncodeGameText(std::u16string_view text);

}  // namespace velmora::game
