// The reference move-path counts of data/perft.epd, read by every suite that
// checks a move generator or a tool against them. A line is a FEN followed by
// ";D<depth> <count>" fields for depths 1, 2, 3, ...; '#' starts a comment.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test_support {

struct PerftLine {
    std::string fen;
    std::vector<std::uint64_t> counts;  // counts[d - 1]: the paths of depth d

    std::uint64_t CountAt(int depth) const { return counts[static_cast<size_t>(depth) - 1]; }
};

// Empty when the file cannot be read (the callers assert on the size).
inline std::vector<PerftLine> ReadPerftSuite(const std::string& path = std::string(VELMORA_DATA) +
                                                                       "/perft.epd") {
    std::vector<PerftLine> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#') continue;
        const size_t semi = text.find(';');
        PerftLine line;
        line.fen = text.substr(0, semi);
        while (!line.fen.empty() && line.fen.back() == ' ') line.fen.pop_back();
        if (semi != std::string::npos) {
            std::istringstream fields(text.substr(semi));
            for (std::string field; std::getline(fields, field, ';');) {
                std::istringstream words(field);
                std::string label;
                std::uint64_t count = 0;
                if (!(words >> label >> count) || label.size() < 2 || label[0] != 'D') continue;
                // The depths follow each other from 1; a gap would misplace counts.
                if (std::stoi(label.substr(1)) != static_cast<int>(line.counts.size()) + 1) break;
                line.counts.push_back(count);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace velmora::test_support
