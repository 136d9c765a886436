// Per-move path counts compared with an independent engine (Debian's
// stockfish, "go perft"), on positions the reference suite does not hold.
#pragma once

#include <string>
#include <vector>

// Whether the peer engine is installed.
bool PeerAvailable();

// Test positions: the tactical suite of the test data and positions reached
// by seeded random play (castling, en passant and promotions along the way).
std::vector<std::string> PeerPositions();

// Compares our per-root-move counts with the peer's for every position;
// failures name the position and the differing moves.
void ComparePeerDivide(const std::vector<std::string>& fens, int depth);
