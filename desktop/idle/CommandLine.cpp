/*
 * Reads glimmora-idle's arguments into IdleOptions in one pass from left to right, and holds the
 * usage text. The two time options share one branch, where TimeOption recognises the name and
 * ParseIdleTime reads the value. The first argument that can't be used ends the pass with false,
 * and what earlier ones set stays in options.
 */
#include "desktop/idle/CommandLine.h"

#include <cstring>

#include "desktop/idle/IdleTime.h"

namespace glimmora::idle {

const char kIdleUsage[] =
    "Usage: glimmora-idle [--after TIME] [--lock-after TIME] [--verbose]\n"
    "       glimmora-idle --help | --version\n"
    "Starts 'glimmora /s' once the session has been idle for TIME, never while\n"
    "something keeps the session awake or the session is locked.\n"
    "  --after TIME       how long the session must be idle: 300 (seconds), 90s, 5m,\n"
    "                     1h; unless given, a minute before the desktop blanks, or 5m\n"
    "  --lock-after TIME  once the saver has shown for TIME, lock the session\n"
    "                     (through logind, with the desktop's own lock screen)\n"
    "  --verbose     say on standard error what it sees and decides\n"
    "  --help        this text\n"
    "  --version     the version\n";

namespace {

// "--after" or "--lock-after" where ARG is one of them, alone or with
// "=VALUE"; null otherwise.
const char* TimeOption(const char* arg) {
    for (const char* name : {"--after", "--lock-after"}) {
        const std::size_t length = std::strlen(name);
        // The character after the name must end the argument or be "=", so "--after=5m" matches
        // and "--afterwards" does not.
        if (std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '='))
            return name;
    }
    return nullptr;
}

}  // namespace

bool ParseIdleCommandLine(int argc, const char* const* argv, IdleOptions& options,
                          std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // The pass goes on after this, so a bad argument behind --help still makes the call
            // return false.
            options.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.version = true;
        } else if (std::strcmp(arg, "--verbose") == 0 || std::strcmp(arg, "-v") == 0) {
            options.verbose = true;
        } else if (const char* name = TimeOption(arg)) {
            const std::size_t length = std::strlen(name);
            const char* value = nullptr;
            if (arg[length] == '=') {
                value = arg + length + 1;
            } else if (i + 1 < argc) {
                // Takes the next argument whatever it looks like, and moves i on so that the loop
                // doesn't read the value again as an option.
                value = argv[++i];
            } else {
                error = std::string(name) + " needs a time: 300, 90s, 5m or 1h";
                return false;
            }
            const bool lock = std::strcmp(name, "--lock-after") == 0;
            if (!ParseIdleTime(value, lock ? options.lockAfterMs : options.idleMs, error))
                return false;
            // Reached only once the time has parsed, and left alone by --lock-after, so it marks a
            // usable --after.
            if (!lock) options.idleGiven = true;
        } else {
            error = "unknown argument " + QuoteOnOneLine(arg) + " (try --help)";
            return false;
        }
    }
    return true;
}

}  // namespace glimmora::idle
