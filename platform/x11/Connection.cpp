#include "platform/x11/Connection.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux_desktop/StartAnswer.h"
#include "platform/x11/OpenWithin.h"

namespace glimmora::x11 {

namespace {

Display* display = nullptr;
bool tried = false;
Atoms atoms{};
int trapDepth = 0;
int trappedError = 0;

int OnError(Display* d, XErrorEvent* error) {
    if (trapDepth > 0) {
        // The first error is kept; later ones under the same trap are dropped.
        if (trappedError == 0) trappedError = error->error_code;
        return 0;
    }
    // An error nobody asked about: tell it and go on; a saver never dies of it.
    char text[160];
    XGetErrorText(d, error->error_code, text, sizeof text);
    std::fprintf(stderr, "glimmora: X error ignored: %s (request %d.%d)\n", text,
                 error->request_code, error->minor_code);
    return 0;
}

int OnConnectionLost(Display* d) {
    // Xlib cannot go on after this; neither can the saver.
    std::fprintf(stderr, "glimmora: lost the connection to the X server %s; ending\n",
                 d ? DisplayString(d) : "");
    // _exit flushes no streams and runs no exit handlers or destructors, which might call Xlib
    // again.
    std::fflush(stderr);
    _exit(1);
}

// Every atom in one round trip.
void InternAtoms(Display* d) {
    struct Named {
        const char* name;
        Atom* atom;
    };
    const Named named[] = {
        {"WM_PROTOCOLS", &atoms.wmProtocols},
        {"WM_DELETE_WINDOW", &atoms.wmDeleteWindow},
        {"WM_STATE", &atoms.wmState},
        {"_NET_WM_NAME", &atoms.netWmName},
        {"_NET_WM_STATE", &atoms.netWmState},
        {"_NET_WM_STATE_FULLSCREEN", &atoms.netWmStateFullscreen},
        {"_NET_WM_STATE_ABOVE", &atoms.netWmStateAbove},
        {"_NET_WM_PID", &atoms.netWmPid},
        {"_NET_WM_FULLSCREEN_MONITORS", &atoms.netWmFullscreenMonitors},
        {"_NET_WM_WINDOW_TYPE", &atoms.netWmWindowType},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &atoms.netWmWindowTypeDialog},
        {"_NET_ACTIVE_WINDOW", &atoms.netActiveWindow},
        {"_NET_WM_WINDOW_OPACITY", &atoms.netWmWindowOpacity},
        {"_MOTIF_WM_HINTS", &atoms.motifWmHints},
        {"UTF8_STRING", &atoms.utf8String},
    };
    constexpr int count = sizeof named / sizeof named[0];
    char* names[count];
    Atom values[count] = {};
    for (int i = 0; i < count; ++i) names[i] = const_cast<char*>(named[i].name);
    XInternAtoms(d, names, count, False, values);
    for (int i = 0; i < count; ++i) *named[i].atom = values[i];
}

// The first requests, on the opening's helper thread: the handlers, then the
// atoms, whose answer shows that the server does more than the setup.
bool SetUpConnection(Display* d) {
    XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnConnectionLost);
    InternAtoms(d);
    return true;
}

// As the Wayland start does with a compositor that does not answer: one line
// and status 255. Nothing else on X can be tried: the helper that waits for
// this server stays inside Xlib, so no other X call may be made in this
// process.
[[noreturn]] void GiveUpOnSilentServer() {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "glimmora: the X server took the connection but did not answer; giving up "
                 "(DISPLAY=%s)\n",
                 name ? name : "");
    std::fflush(stderr);
    std::_Exit(255);
}

}  // namespace

Display* Connect() {
    if (display || tried) return display;
    tried = true;
    Display* opened = nullptr;
    switch (OpenDisplayWithin(nullptr, linux_desktop::kStartAnswerMilliseconds, SetUpConnection,
                              opened)) {
        case OpenResult::Opened:
            display = opened;
            break;
        case OpenResult::TimedOut:
            GiveUpOnSilentServer();
        case OpenResult::NoServer:
        case OpenResult::Refused:
            break;  // the caller tells what it could not do
    }
    return display;
}

Display* Connected() {
    return display;
}

const Atoms& AtomsOf() {
    return atoms;
}

ErrorTrap::ErrorTrap(Display* d) : display_(d), outer_(trappedError) {
    XSync(display_, False);  // earlier errors are not ours
    // Raised only after the sync, so with no outer trap a late error from earlier requests is
    // printed, not caught.
    ++trapDepth;
    trappedError = 0;
}

ErrorTrap::~ErrorTrap() {
    // Brings in errors still on their way while trapDepth counts this trap.
    XSync(display_, False);
    --trapDepth;
    // An enclosing trap gets back the error it had, whatever was caught here.
    trappedError = outer_;
}

bool ErrorTrap::Failed() {
    XSync(display_, False);
    return trappedError != 0;
}

}  // namespace glimmora::x11
