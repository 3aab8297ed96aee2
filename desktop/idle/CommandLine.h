// glimmora-idle [--after TIME] [--lock-after TIME] [--verbose] | --help | --version
#pragma once

#include <string>

namespace glimmora::idle {

struct IdleOptions {
    unsigned idleMs = 5 * 60 * 1000;  // five minutes unless told or the desktop says
    bool idleGiven = false;           // --after was given
    unsigned lockAfterMs = 0;         // --lock-after; 0: never
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// False with one line in error for anything it does not know; the caller
// prints it and ends with status 2.
bool ParseIdleCommandLine(int argc, const char* const* argv, IdleOptions& options,
                          std::string& error);

extern const char kIdleUsage[];

}  // namespace glimmora::idle
