// The guard on POSIX systems: a fatal signal during the dispatch ends the
// process with one line on standard error and a non-zero status.
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "platform/ExceptionGuard.h"

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteText(const char* text) {
    // Only async-signal-safe calls from here on.
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

extern "C" void OnFatalSignal(int signalNumber) {
    const char* name = "a fatal signal";
    switch (signalNumber) {
        case SIGSEGV:
            name = "SIGSEGV";
            break;
        case SIGBUS:
            name = "SIGBUS";
            break;
        case SIGFPE:
            name = "SIGFPE";
            break;
        case SIGILL:
            name = "SIGILL";
            break;
        case SIGABRT:
            name = "SIGABRT";
            break;
        default:
            break;
    }
    WriteText("glimmora: ended by ");
    WriteText(name);
    WriteText("\n");
    _exit(FaultExitCode);
}

}  // namespace

int RunGuarded(int (*body)(const char*), const char* argument) {
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous[sizeof FatalSignals / sizeof FatalSignals[0]];
    for (size_t i = 0; i < sizeof FatalSignals / sizeof FatalSignals[0]; ++i) {
        sigaction(FatalSignals[i], &action, &previous[i]);
    }
    const int result = body(argument);
    for (size_t i = 0; i < sizeof FatalSignals / sizeof FatalSignals[0]; ++i) {
        sigaction(FatalSignals[i], &previous[i], nullptr);
    }
    return result;
}
