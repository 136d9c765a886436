#include "enginecontrol/hash_size.h"

#include <algorithm>

namespace velmora::enginecontrol {

std::int32_t HashSizeKB(std::optional<std::uint64_t> availableBytes, std::int32_t currentHashKB,
                        std::int32_t maxKB) {
    const std::int64_t cap = std::max<std::int64_t>(maxKB, MinimumHashKB);
    if (!availableBytes) return static_cast<std::int32_t>(cap);
    // 64-bit throughout: a desktop's free memory in KB overflows 32 bits
    // long before the cap applies.
    const std::int64_t freeKB =
        static_cast<std::int64_t>(std::min<std::uint64_t>(*availableBytes / 1024, INT64_MAX / 4));
    const std::int64_t kb = (freeKB - 1024 + std::max(currentHashKB, 0)) * 2 / 3;
    if (kb < MinimumHashKB) return MinimumHashKB;
    return static_cast<std::int32_t>(std::min(kb, cap));
}

}  // namespace velmora::enginecontrol
