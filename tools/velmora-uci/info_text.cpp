/*
 * Formats engine scores and lines of moves as UCI text, with mate scores turned from plies into
 * moves.
 */
#include "info_text.h"

// Plies round up to whole moves: 32762 is 5 plies from the base, (5 + 1) / 2 = 3, so "mate 3";
// -32763 is 4 plies and gives "mate -2". Exactly 32468 or -32468 still prints as "cp".
std::string UciScore(int32_t hostScore) {
    if (hostScore > kHostMateThreshold) {
        int plies = kHostMateBase - hostScore;
        return "mate " + std::to_string((plies + 1) / 2);
    }
    if (hostScore < -kHostMateThreshold) {
        int plies = kHostMateBase + hostScore;
        return "mate -" + std::to_string((plies + 1) / 2);
    }
    return "cp " + std::to_string(hostScore);
}

namespace {
// Counts words from 0, skipping runs of spaces, and gives "" when the line has too few.
std::string Word(const std::string& line, int index) {
    size_t pos = 0;
    for (int i = 0;; ++i) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string::npos) return "";
        size_t end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        if (i == index) return line.substr(pos, end - pos);
        pos = end;
    }
}
}  // namespace

std::string FirstWord(const std::string& line) {
    return Word(line, 0);
}
std::string SecondWord(const std::string& line) {
    return Word(line, 1);
}

std::string BestMoveLine(const std::string& bestLine) {
    std::string best = FirstWord(bestLine);
    if (best.empty()) return "bestmove 0000";
    std::string ponder = SecondWord(bestLine);
    if (ponder.empty() || best == "0000") return "bestmove " + best;
    return "bestmove " + best + " ponder " + ponder;
}
