// Engine-wide state of the interface layer: the host's callbacks, the file
// paths and the command texts that the exports build.
#pragma once

#include <mutex>
#include <string>

#include "interface/quellar.h"

extern EngineCallbacks engineCallbacks;
extern std::string learningPath;
extern std::string bookPath;
// The pending position command ("position ... moves ..."); once an analysis
// has consumed it, it reads "position" alone.
extern std::string positionCommand;
// The level words of the next "go".
extern std::string goParameters;
// Guards positionCommand and goParameters, which the host may set from
// another thread than the one that starts the analysis.
extern std::mutex analysisTextMutex;
// Set by "debug on".
extern bool debugFlag;

// The internal option through which a host hands its own "go" words (for
// exact milliseconds) to the next analysis: its value replaces goParameters.
inline constexpr const char* kGoParametersOption = "Go Parameters";
