// One HTTP GET of the online service into a local file.
//
// The answer is written to a temporary file beside the target and put in
// its place only when it is complete: status 200, within the size cap,
// received to its end before the time-outs, and holding the end marker in
// its last 100 bytes (the file is cut there). Anything else leaves the
// target exactly as it was, so a failed request never costs the last result.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "online/request_ui.h"

namespace velmora::online {

struct DownloadLimits {
    std::uint64_t maxBytes = 64ull << 20;
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds transferTimeout{60'000};  // the whole request
    // How often the caller's RequestRunning is called at least.
    std::chrono::milliseconds pollInterval{50};
};

enum class DownloadError {
    None,
    CannotOpenUrl,  // no connection: bad URL, unknown host, refused, connect time-out
    HttpStatus,     // an answer other than 200
    TooLarge,       // more than maxBytes
    TimedOut,       // the transfer time-out ran out
    Broken,         // the connection broke off before the answer's end
    Cancelled,      // the user pressed Cancel
    NoEndMarker,    // no end marker in the answer's last 100 bytes
    CannotWrite,    // the temporary file could not be made, written or renamed
};

struct DownloadResult {
    bool ok = false;
    // The size of the target after the cut; on failure, the bytes received.
    std::uint64_t size = 0;
    DownloadError error = DownloadError::None;
    long httpStatus = 0;
    bool replaced = false;  // the target now holds this answer
    std::string detail;     // the transfer library's own words, for a terminal
};

// The bytes searched for the end marker, counted back from the answer's end.
inline constexpr std::uint64_t MarkerSearchBytes = 100;
// The first read: its "<HTML>" line is dropped.
inline constexpr std::size_t FirstChunkBytes = 8196;

// Fetches `url` into `path` and cuts it at `marker` (compared without regard
// to ASCII case, the occurrence nearest the end). A first line beginning
// with "<HTML>" (any case) is dropped. Shows CannotOpenUrl through `ui` when
// no connection could be made; `ui` may be null (no progress, no Cancel, no
// message). With `keepTargetUpTo`, a complete answer of at most that many
// bytes (after the cut) succeeds but leaves the target as it was: a search
// that found nothing keeps the last result.
DownloadResult DownloadToFile(const std::string& url, const std::string& path,
                              std::string_view marker, RequestUi* ui,
                              const DownloadLimits& limits = {},
                              std::optional<std::uint64_t> keepTargetUpTo = std::nullopt);

// A short English description, for the command-line tool.
std::string_view DownloadErrorText(DownloadError error);

}  // namespace velmora::online
