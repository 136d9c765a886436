// The reference move-path counts of the perft file in data/, cut at a node budget.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::chess::testing {

struct PerftCase {
    std::string fen;
    int depth;
    std::uint64_t expected;
};

inline std::vector<PerftCase> LoadPerftCases(std::uint64_t minNodes, std::uint64_t maxNodes) {
    std::vector<PerftCase> cases;
    std::ifstream in(std::string(VELMORA_DATA) + "/perft.epd");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto semi = line.find(';');
        std::string fen = line.substr(0, semi);
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        for (auto at = line.find(";D", semi); at != std::string::npos;
             at = line.find(";D", at + 1)) {
            const int depth = std::stoi(line.substr(at + 2));
            const auto count = std::stoull(line.substr(line.find(' ', at) + 1));
            if (count >= minNodes && count <= maxNodes) cases.push_back({fen, depth, count});
        }
    }
    return cases;
}

inline void PrintTo(const PerftCase& c, std::ostream* out) {
    *out << c.fen << " depth " << c.depth << " -> " << c.expected;
}

inline std::string PerftCaseName(const PerftCase& c, std::size_t index) {
    return "line" + std::to_string(index) + "_depth" + std::to_string(c.depth);
}

}  // namespace velmora::chess::testing
