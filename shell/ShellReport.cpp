// One line for whoever starts the saver from a terminal or a debugger.
#include <cstdio>

#include "shell/Shell.h"

void ReportShellFailure(const char* line) {
    OutputDebugStringA(line);
#ifdef _WIN32
    // Elsewhere the debugger output already is standard error.
    std::fputs(line, stderr);
#endif
}
