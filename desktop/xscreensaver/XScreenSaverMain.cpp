// glimmora-xscreensaver: a hack for XScreenSaver and MATE's screensaver. It
// finds the window the daemon gives it, checks that the window is there, and
// replaces itself with `glimmora /p <decimal id>` in hosted mode (the window is
// the saver's whole screen, the input stays with the daemon), so the daemon's
// signals and its wait for the hack reach the saver itself.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/xscreensaver/HackOptions.h"

extern char** environ;

#ifndef GLIMMORA_HACK_TO_BIN
#define GLIMMORA_HACK_TO_BIN "../../bin"
#endif
#ifndef GLIMMORA_INSTALLED_BINS
#define GLIMMORA_INSTALLED_BINS "/usr/local/bin:/usr/bin"
#endif

namespace {

using glimmora::hack::HackName;
using glimmora::hack::HackRequest;

int Fail(int status, const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", HackName, line.c_str());
    return status;
}

std::string HexId(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// Set while a request is checked, so an X error of that request is noted
// instead of ending the program.
bool xRequestFailed = false;
int NoteXError(Display*, XErrorEvent*) {
    xRequestFailed = true;
    return 0;
}

// The folders of `list`, separated by ':'.
std::vector<std::string> Folders(const std::string& list) {
    std::vector<std::string> folders;
    size_t start = 0;
    for (size_t colon; (colon = list.find(':', start)) != std::string::npos; start = colon + 1) {
        folders.push_back(list.substr(start, colon - start));
    }
    folders.push_back(list.substr(start));
    return folders;
}

// The folder of this program, "" when it cannot be told.
std::string OwnFolder(const char* argv0) {
    std::string self;
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) {
        self.assign(buffer, static_cast<size_t>(length));
    } else if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) {
        self = argv0;
    }
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : self.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const HackRequest request =
        glimmora::hack::ParseHackArguments(args, std::getenv(glimmora::hack::WindowVariable));

    switch (request.action) {
        case HackRequest::Action::ShowHelp:
            std::fputs(glimmora::hack::Usage().c_str(), stdout);
            return 0;
        case HackRequest::Action::Refuse:
            std::fprintf(stderr, "%s: %s (--help for usage)\n", HackName, request.message.c_str());
            return glimmora::hack::StatusUsage;
        case HackRequest::Action::RunInWindow:
        case HackRequest::Action::RunOnRoot:
            break;
    }

    // Ask the X server about the window now: a clear line beats the saver's
    // silent refusal of a window that is not there.
    const char* displayName = std::getenv("DISPLAY");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return Fail(glimmora::hack::StatusFailure,
                    std::string("cannot open display '") + (displayName ? displayName : "") + "'");
    }
    unsigned long window = request.window;
    if (request.action == HackRequest::Action::RunOnRoot) window = DefaultRootWindow(display);

    XErrorHandler previous = XSetErrorHandler(NoteXError);
    XWindowAttributes attributes;
    xRequestFailed = false;
    const Status found = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    const bool exists = found != 0 && !xRequestFailed;
    XCloseDisplay(display);
    if (!exists) {
        return Fail(glimmora::hack::StatusFailure, "no window " + HexId(window) + " on display '" +
                                                       (displayName ? displayName : "") + "'");
    }

    const std::vector<std::string> candidates = glimmora::hack::SaverProgramCandidates(
        OwnFolder(argc > 0 ? argv[0] : nullptr), GLIMMORA_HACK_TO_BIN,
        Folders(GLIMMORA_INSTALLED_BINS));
    if (candidates.empty()) {
        return Fail(glimmora::hack::StatusFailure,
                    "cannot tell the folder of this program, and the saver has no installed "
                    "path to fall back on");
    }
    const std::string program = glimmora::hack::FindSaverProgram(candidates);
    if (program.empty()) {
        std::string looked;
        for (const std::string& candidate : candidates) {
            looked += (looked.empty() ? "" : ", ") + candidate;
        }
        return Fail(glimmora::hack::StatusFailure, std::string("cannot find the saver program '") +
                                                       glimmora::hack::SaverProgramName +
                                                       "' (looked for " + looked + ")");
    }

    const std::vector<std::string> saverArgs =
        glimmora::hack::SaverArguments(program, static_cast<uint32_t>(window));
    std::vector<char*> execArgs;
    for (const std::string& arg : saverArgs) execArgs.push_back(const_cast<char*>(arg.c_str()));
    execArgs.push_back(nullptr);
    const std::vector<std::string> saverEnvironment = glimmora::hack::SaverEnvironment(environ);
    std::vector<char*> execEnvironment;
    for (const std::string& entry : saverEnvironment) {
        execEnvironment.push_back(const_cast<char*>(entry.c_str()));
    }
    execEnvironment.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    execve(program.c_str(), execArgs.data(), execEnvironment.data());
    return Fail(glimmora::hack::StatusFailure,
                "cannot run " + program + ": " + std::strerror(errno));
}
