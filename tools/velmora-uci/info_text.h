// Turning the engine's callback values into UCI text.
#pragma once

#include <cstdint>
#include <string>

// The engine reports mates shifted past 32468 (a mate in p plies is 32767 - p).
constexpr int32_t kHostMateThreshold = 32468;
constexpr int32_t kHostMateBase = 32767;
constexpr int32_t kBookScore = 100000;

// "cp 25", "mate 3", "mate -2".
std::string UciScore(int32_t hostScore);

// The first and second word of a line of coordinate moves ("" when absent).
std::string FirstWord(const std::string& line);
std::string SecondWord(const std::string& line);

// "bestmove e2e4" or "bestmove e2e4 ponder e7e5"; no move gives "bestmove 0000".
std::string BestMoveLine(const std::string& bestLine);
