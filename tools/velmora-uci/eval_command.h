// "eval": the static evaluation of the session's position, term by term from
// White's side. The library's exports cannot reach the evaluation internals,
// so this runs on a private copy of the engine code with the options the
// session has set.
#pragma once

#include <string>
#include <vector>

// Remembers an option so that the private copy evaluates with it too.
void RecordEvalOption(const std::string& name, const std::string& value);

// Lines of the breakdown, or one line saying why there is none.
std::vector<std::string> EvalCommandLines(bool startPosition, const std::string& fen,
                                          const std::vector<std::string>& moves);
