#pragma once

#include <cstdint>

// Depths with up to this many paths run in the fast suite; the slow suite runs
// the rest.
constexpr uint64_t kCheapPerftNodes = 3'000'000;

// Unoptimised and sanitizer builds run the slow suite up to this size, so that
// the instrumented run stays within minutes; optimised builds run every depth.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr uint64_t kSlowPerftNodes = UINT64_MAX;
#else
constexpr uint64_t kSlowPerftNodes = 20'000'000;
#endif
