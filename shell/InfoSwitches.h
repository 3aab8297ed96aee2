// --help and --version: the Linux program's answers for a person at a
// terminal, before the Windows command line (/s, /p, /c) is looked at. The
// Windows build has no such switches; there they stay unknown (status 255).
#pragma once

#include <cstdio>

// When the first argument is --help or --version, writes the usage or the
// version to `out` and returns true (the program then ends with status 0);
// otherwise writes nothing and returns false.
bool AnswerInfoSwitch(int argc, const char* const* argv, std::FILE* out);
