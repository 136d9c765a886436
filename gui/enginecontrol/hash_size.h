// The engine's hash size from the free memory.
#pragma once

#include <cstdint>
#include <optional>

namespace velmora::enginecontrol {

inline constexpr std::int32_t MinimumHashKB = 512;

// Two thirds of the free memory beyond 1 MB, counting the hash the engine
// already holds as free; at least MinimumHashKB, at most `maxKB`.
// Unknown free memory gives the cap: a failed start falls back to the minimum.
std::int32_t HashSizeKB(std::optional<std::uint64_t> availableBytes, std::int32_t currentHashKB,
                        std::int32_t maxKB);

}  // namespace velmora::enginecontrol
