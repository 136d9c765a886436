// The program's main: the options that only print, the application object of
// the toolkit, the directories, the start-up and the event loop. main.cpp
// calls it; the benchmarks call it with a hook that watches the program.
#pragma once

#include <functional>

namespace velmora::platform {

class VelmoraProgram;

// Returns the process's exit code. `started` runs once the program's window
// is up, just before the event loop.
int RunVelmora(int argc, char** argv, const std::function<void(VelmoraProgram&)>& started = {});

}  // namespace velmora::platform
