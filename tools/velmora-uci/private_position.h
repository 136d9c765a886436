// The session's position on the tool's private copy of the engine code (the
// library's exports cannot reach its internals), for "eval" and for a move
// to answer when the engine gives none. Used from the reader thread only.
#pragma once

#include <string>
#include <vector>

// Sets up the private game position; false with `error` set when the FEN
// or a move cannot be read.
bool SetUpPrivatePosition(bool startPosition, const std::string& fen,
                          const std::vector<std::string>& moves, std::string& error);

// The first legal move of the session's position in coordinate text, or
// empty when it has none (mate, stalemate) or cannot be set up.
std::string FirstLegalMove(bool startPosition, const std::string& fen,
                           const std::vector<std::string>& moves);
