// Hands the process's arguments to the platform on systems without a
// command line of their own; GetCommandLineA answers from them.
#pragma once

namespace glimmora::platform {

// Builds the command line: the program's name and the arguments joined by
// single blanks, each one that contains a blank in double quotes. Call it
// first thing in main.
void SetProgramArguments(int argc, const char* const* argv);

}  // namespace glimmora::platform
