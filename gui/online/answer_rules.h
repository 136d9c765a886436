// The two rules an answer of the online service is read by: a first line
// beginning with "<HTML>" is dropped, and the answer ends at the end marker
// found nearest its end within its last 100 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::online {

// The first chunk of an answer: when it begins with "<HTML>" (any case) and
// is longer than 6 bytes, everything up to and including the first line feed
// found from index 5 up to the chunk's last byte but one is dropped.
void DropHtmlFirstLine(std::string& firstChunk);

// Where the marker (compared without regard to ASCII case) begins in an
// answer of `answerSize` bytes whose last bytes are `tail`: the candidate
// nearest the end among the start positions answerSize - marker length down
// to answerSize - 100 (and not below 0). `tail` must hold the last
// min(100, answerSize) bytes.
std::optional<std::uint64_t> FindEndMarker(std::string_view tail, std::uint64_t answerSize,
                                           std::string_view marker,
                                           std::uint64_t searchBytes = 100);

}  // namespace velmora::online
