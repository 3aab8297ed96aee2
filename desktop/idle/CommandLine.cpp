/*
 * Reads the arguments from left to right into the options, stopping at the first one it cannot
 * accept; time values go to ParseIdleTime, which also words the error for a bad one.
 */
#include "desktop/idle/CommandLine.h"

#include <cstring>

#include "desktop/idle/IdleTime.h"

namespace glimmora::idle {

const char kIdleUsage[] =
    "Usage: glimmora-idle [--after TIME] [--verbose]\n"
    "       glimmora-idle --help | --version\n"
    "Starts 'glimmora /s' once the session has been idle for TIME, never while\n"
    "something keeps the session awake or the session is locked.\n"
    "  --after TIME  how long the session must be idle: 300 (seconds), 90s, 5m, 1h;\n"
    "                5m unless given\n"
    "  --verbose     say on standard error what it sees and decides\n"
    "  --help        this text\n"
    "  --version     the version\n";

bool ParseIdleCommandLine(int argc, const char* const* argv, IdleOptions& options,
                          std::string& error) {
    // Starts at 1 to skip the program name. Options read before a failure stay set.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.version = true;
        } else if (std::strcmp(arg, "--verbose") == 0 || std::strcmp(arg, "-v") == 0) {
            options.verbose = true;
        } else if (std::strcmp(arg, "--after") == 0 || std::strncmp(arg, "--after=", 8) == 0) {
            const char* value = nullptr;
            // Index 7 is '=' in "--after=90s", whose value starts at index 8, and the terminating
            // zero in plain "--after", so it can be read in both spellings.
            if (arg[7] == '=') {
                value = arg + 8;
            } else if (i + 1 < argc) {
                // Takes the next argument whatever it looks like; the increment keeps the loop
                // from reading it again as an option.
                value = argv[++i];
            } else {
                error = "--after needs a time: 300, 90s, 5m or 1h";
                return false;
            }
            if (!ParseIdleTime(value, options.idleMs, error)) return false;
        } else {
            error = "unknown argument " + QuoteOnOneLine(arg) + " (try --help)";
            return false;
        }
    }
    return true;
}

}  // namespace glimmora::idle
