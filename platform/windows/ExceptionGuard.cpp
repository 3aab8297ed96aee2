// The guard on Windows: a top-level exception filter installed for the time
// of the dispatch. It writes one line for the debugger and hands the fault on
// to the system's own unhandled-exception handling (its report to the user,
// or an attached debugger), which then ends the process.
#include <cstdio>

#include "platform/platform.h"
#include "platform/ExceptionGuard.h"

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

LONG WINAPI SaverFaultFilter(EXCEPTION_POINTERS* fault) {
    char line[96];
    std::snprintf(line, sizeof line, "glimmora: unhandled exception 0x%08lX\n",
                  static_cast<unsigned long>(fault->ExceptionRecord->ExceptionCode));
    OutputDebugStringA(line);
    std::fputs(line, stderr);
    if (previousFilter != nullptr) return previousFilter(fault);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int RunGuarded(int (*body)(const char*), const char* argument) {
    previousFilter = SetUnhandledExceptionFilter(SaverFaultFilter);
    const int result = body(argument);
    SetUnhandledExceptionFilter(previousFilter);
    return result;
}
