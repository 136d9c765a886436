// When a running search must stop for time. The driver asks between root
// moves, the alpha-beta search at its clock checks; both only while the
// search is a normal one (not pondering).
#pragma once

#include <cstdint>

enum class TimeCheckPoint {
    BetweenRootMoves,  // the driver, before the next root move
    InsideTree,        // the clock check of the alpha-beta search
};

// True past the hard limit (the max time), or past the soft limit while the
// score is stable. The two places use different soft limits on purpose:
// between root moves it is target + extra; inside the tree the base time (the
// target as first allotted) is added as well, so that a node search is cut
// only well past the target and normally the driver ends the iteration
// itself between two root moves.
bool OutOfTime(int64_t elapsedMs, TimeCheckPoint where);
