// The reference move-path counts of the perft file in data/, cut at a node budget.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/perft_suite.h"

namespace velmora::chess::testing {

struct PerftCase {
    std::string fen;
    int depth;
    std::uint64_t expected;
};

inline std::vector<PerftCase> LoadPerftCases(std::uint64_t minNodes, std::uint64_t maxNodes) {
    std::vector<PerftCase> cases;
    for (const auto& line : velmora::test_support::ReadPerftSuite()) {
        // counts[0] belongs to depth 1, so depth d reads counts[d - 1]. Both bounds are inclusive,
        // so a second range must start one above this maximum to avoid running a count twice.
        for (size_t d = 1; d <= line.counts.size(); ++d) {
            const std::uint64_t count = line.counts[d - 1];
            if (count >= minNodes && count <= maxNodes)
                cases.push_back({line.fen, static_cast<int>(d), count});
        }
    }
    return cases;
}

inline void PrintTo(const PerftCase& c, std::ostream* out) {
    *out << c.fen << " depth " << c.depth << " -> " << c.expected;
}

// The index counts the selected cases, not lines of the file; it keeps names unique, as googletest
// requires, when two cases share a depth.
inline std::string PerftCaseName(const PerftCase& c, std::size_t index) {
    return "line" + std::to_string(index) + "_depth" + std::to_string(c.depth);
}

}  // namespace velmora::chess::testing
