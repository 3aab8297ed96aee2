/*
 * Turns a screen-saver daemon's arguments and window variable into one HackRequest, and supplies
 * the path, arguments and environment for running the saver program in that window. An id from the
 * command line and one from the variable go through the same ParseWindowId, so both obey the same
 * number rules. SaverProgramCandidates only composes paths in order of preference;
 * FindSaverProgram then checks them on disk. The functions share no state, and failure travels in
 * the result: a Refuse request, false, or an empty string or list.
 */
#include "desktop/xscreensaver/HackOptions.h"

#include "platform/x11/HostedMode.h"

#include <sys/stat.h>
#include <unistd.h>

namespace glimmora::hack {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Gives -1 for a character that is no digit in this base, so 'f' is 15 in base 16 but ends a
// decimal number as invalid.
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "--name=value" / "-name" / "--name" -> name (and value after '=', if any).
// False for something that is not an option at all.
bool SplitOption(const std::string& arg, std::string* name, std::string* value, bool* hasValue) {
    size_t start = 0;
    if (arg.size() >= 2 && arg[0] == '-' && arg[1] == '-') {
        start = 2;
    } else if (arg.size() >= 1 && arg[0] == '-') {
        start = 1;
    } else {
        return false;
    }
    // One and two dashes yield the same name, so "-root" equals "--root". "--window-id=" still
    // counts as having a value, an empty one, and does not take the next argument.
    if (start == arg.size()) return false;  // "-" or "--" alone
    const size_t equals = arg.find('=', start);
    *hasValue = equals != std::string::npos;
    *name = arg.substr(start, *hasValue ? equals - start : std::string::npos);
    *value = *hasValue ? arg.substr(equals + 1) : std::string();
    return true;
}

HackRequest Refusal(std::string message) {
    HackRequest request;
    request.action = HackRequest::Action::Refuse;
    request.message = std::move(message);
    return request;
}

HackRequest Window(uint32_t id) {
    HackRequest request;
    request.action = HackRequest::Action::RunInWindow;
    request.window = id;
    return request;
}

}  // namespace

bool ParseWindowId(const std::string& text, uint32_t* id) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;

    int base = 10;
    // At least one character must follow the prefix. A bare "0x" stays decimal and fails at the
    // 'x'.
    if (end - begin > 2 && text[begin] == '0' &&
        (text[begin + 1] == 'x' || text[begin + 1] == 'X')) {
        base = 16;
        begin += 2;
    }
    if (begin == end) return false;

    uint64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and the 64-bit sum cannot wrap, however long the text. "0x1F" goes 1, then 1 * 16 + 15 =
        // 31; "4294967296" fails on its last digit.
        if (value > 0xFFFFFFFFu) return false;
    }
    // *id is written only on success; after false it keeps its old value.
    if (value == 0) return false;
    *id = static_cast<uint32_t>(value);
    return true;
}

HackRequest ParseHackArguments(const std::vector<std::string>& args, const char* windowVariable) {
    bool root = false;
    bool haveWindowId = false;
    uint32_t windowId = 0;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name;
        std::string value;
        bool hasValue = false;
        if (!SplitOption(arg, &name, &value, &hasValue)) {
            return Refusal("unexpected argument '" + arg + "'");
        }

        // Options that take a value, as the next argument or after '='.
        if (name == "window-id" || name == "visual") {
            if (!hasValue) {
                if (i + 1 == args.size()) return Refusal("--" + name + " needs a value");
                // The next argument is taken whatever it looks like, and the loop skips it:
                // "--window-id --root" tries "--root" as an id and is refused.
                value = args[++i];
            }
            if (name == "window-id") {
                if (!ParseWindowId(value, &windowId)) {
                    return Refusal("--window-id: '" + value +
                                   "' is not a window id (hexadecimal 0x... or decimal)");
                }
                // A repeated --window-id overwrites the earlier id, but each one must be valid.
                haveWindowId = true;
            }
            continue;
        }
        if (hasValue) return Refusal("--" + name + " takes no value");
        if (name == "root") {
            // Only noted here, since a later --window-id or the variable still outranks it. Help,
            // by contrast, returns at once and leaves later arguments unread.
            root = true;
        } else if (name == "help" || name == "h") {
            HackRequest request;
            request.action = HackRequest::Action::ShowHelp;
            return request;
        } else if (name == "fps" || name == "install" || name == "window") {
            // Passed by the daemon or its settings; nothing to do for them.
        } else {
            return Refusal("unknown option '" + arg + "'");
        }
    }

    // Returns before the variable is looked at, so a malformed variable does not matter when an id
    // was given.
    if (haveWindowId) return Window(windowId);

    // A variable set to an empty string counts as unset, so --root then means the display's root
    // window.
    const bool haveVariable = windowVariable != nullptr && windowVariable[0] != '\0';
    if (haveVariable) {
        uint32_t id = 0;
        // A malformed variable is refused even with --root, instead of falling back to drawing on
        // the root window.
        if (!ParseWindowId(windowVariable, &id)) {
            return Refusal(std::string(WindowVariable) + "='" + windowVariable +
                           "' is not a window id (hexadecimal 0x... or decimal)");
        }
        return Window(id);
    }
    if (root) {
        HackRequest request;
        request.action = HackRequest::Action::RunOnRoot;
        return request;
    }
    return Refusal(std::string("no window to draw in: give --root or --window-id ID, or set ") +
                   WindowVariable);
}

std::string Usage() {
    return std::string("usage: ") + HackName +
           " --root | --window-id ID\n"
           "  Runs the Glimmora screen saver inside an X window, as a hack of XScreenSaver or\n"
           "  of MATE's screensaver.\n"
           "  --root          draw in the window named by " +
           WindowVariable +
           " (hexadecimal 0x... or decimal),\n"
           "                  or in the root window when it is not set\n"
           "  --window-id ID  draw in window ID (hexadecimal 0x... or decimal)\n"
           "  --fps, --install, --window and --visual VALUE are accepted and ignored.\n"
           "  The saver animates in any window, a whole monitor or a settings preview,\n"
           "  its 640 x 480 picture scaled with the aspect kept. Keys, buttons and pointer\n"
           "  motion are left to the daemon, which ends the hack.\n";
}

std::vector<std::string> SaverProgramCandidates(const std::string& hackDir,
                                                const std::string& hackToBin,
                                                const std::vector<std::string>& installedBins) {
    std::vector<std::string> candidates;
    // Keeps the first occurrence, so a duplicate never changes the order of preference. Paths are
    // compared as text: two spellings of one folder both stay.
    auto add = [&candidates](const std::string& path) {
        for (const std::string& known : candidates) {
            if (known == path) return;
        }
        candidates.push_back(path);
    };
    // Only an absolute folder is where the hack really lies: a relative one
    // would be looked up from the current folder, which anyone may have
    // filled with a program of that name.
    const bool ownFolderKnown = !hackDir.empty() && hackDir[0] == '/';
    if (ownFolderKnown) add(hackDir + "/" + SaverProgramName);
    if (!hackToBin.empty() && hackToBin[0] == '/') {
        add(hackToBin + "/" + SaverProgramName);
    } else if (ownFolderKnown && !hackToBin.empty() && hackToBin != ".") {
        // With hackDir "/opt/a/lib" and hackToBin "../bin" this adds "/opt/a/lib/../bin/glimmora".
        // "." is excluded above because it names the hack's own folder, already added under
        // another spelling.
        add(hackDir + "/" + hackToBin + "/" + SaverProgramName);
    }
    // The installed folders are a fallback for an unknown own folder only, and come after an
    // absolute hackToBin.
    if (!ownFolderKnown) {
        for (const std::string& bin : installedBins) {
            if (!bin.empty() && bin[0] == '/') add(bin + "/" + SaverProgramName);
        }
    }
    return candidates;
}

std::string FindSaverProgram(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        struct stat info;
        // A directory can pass the X_OK test too, hence the check for a regular file. stat follows
        // symbolic links, so a link to an executable file is accepted.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return std::string();
}

// The program comes first because it serves as argv[0]. The window is written in decimal, even if
// the daemon gave it in hexadecimal.
std::vector<std::string> SaverArguments(const std::string& program, uint32_t window) {
    return {program, "/p", std::to_string(window)};
}

std::vector<std::string> SaverEnvironment(const char* const* current) {
    // The '=' belongs to the prefix so that a variable whose longer name merely begins the same
    // way is kept.
    const std::string prefix = std::string(x11::kHostedVariable) + "=";
    std::vector<std::string> environment;
    for (const char* const* entry = current; entry != nullptr && *entry != nullptr; ++entry) {
        // Drops every existing entry for the variable, so the one appended after the loop is the
        // only one the program sees. With a null list, that entry is the whole environment.
        if (std::string(*entry).compare(0, prefix.size(), prefix) == 0) continue;
        environment.push_back(*entry);
    }
    environment.push_back(prefix + x11::kHostedOn);
    return environment;
}

}  // namespace glimmora::hack
