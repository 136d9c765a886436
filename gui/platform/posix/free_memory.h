// How much physical memory the system can still hand out, for sizing the
// engine's hash tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora::platform {

class FreeMemory {
  public:
    virtual ~FreeMemory() = default;
    // Bytes available without swapping; nothing when it cannot be told.
    virtual std::optional<std::uint64_t> AvailableBytes() const = 0;
};

// "MemAvailable" of /proc/meminfo (or of another file in that form).
class ProcMeminfo final : public FreeMemory {
  public:
    explicit ProcMeminfo(std::filesystem::path file = "/proc/meminfo") : file_(std::move(file)) {}
    std::optional<std::uint64_t> AvailableBytes() const override;

  private:
    std::filesystem::path file_;
};

// The "MemAvailable:  123456 kB" line of a meminfo text, in bytes.
std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo);

// One reader of /proc/meminfo for the whole program.
const FreeMemory& SystemFreeMemory();

}  // namespace velmora::platform
