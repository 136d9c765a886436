// The session's position on the tool's private copy of the engine code (the
// library's exports cannot reach its internals), for "eval" and for a move
// to answer when the engine gives none. The copy is used from the reader and
// the search thread: hold PrivateEngineLock() around every use.
#pragma once

#include <mutex>
#include <string>
#include <vector>

std::unique_lock<std::mutex> PrivateEngineLock();

// Sets up the private game position; false with `error` set when the FEN
// or a move cannot be read.
bool SetUpPrivatePosition(bool startPosition, const std::string& fen,
                          const std::vector<std::string>& moves, std::string& error);

// The first legal move of the session's position in coordinate text, or
// empty when it has none (mate, stalemate) or cannot be set up. Takes the
// lock itself.
std::string FirstLegalMove(bool startPosition, const std::string& fen,
                           const std::vector<std::string>& moves);
