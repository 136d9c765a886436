// The engine's hash size from the free memory.
#pragma once

#include <cstdint>
#include <optional>

namespace velmora::enginecontrol {

inline constexpr std::int32_t MinimumHashKB = 512;
// The largest hash the engine takes: its "Hash" option's 4096 MB.
inline constexpr std::int32_t MaximumHashKB = 4096 * 1024;
// Its "HashKB" option takes sizes up to this; larger ones go by "Hash" in MB.
inline constexpr std::int32_t LargestHashKBOption = 16384;

// Two thirds of the free memory beyond 1 MB, counting the hash the engine
// already holds as free; at least MinimumHashKB, at most `maxKB`.
// Unknown free memory gives the cap: a failed start falls back to the minimum.
std::int32_t HashSizeKB(std::optional<std::uint64_t> availableBytes, std::int32_t currentHashKB,
                        std::int32_t maxKB);

}  // namespace velmora::enginecontrol
