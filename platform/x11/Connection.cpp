#include "platform/x11/Connection.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace glimmora::x11 {

namespace {

Display* display = nullptr;
bool tried = false;
Atoms atoms{};
int trapDepth = 0;
int trappedError = 0;

int OnError(Display* d, XErrorEvent* error) {
    if (trapDepth > 0) {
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
    std::fflush(stderr);
    _exit(1);
}

Atom Intern(const char* name) {
    return XInternAtom(display, name, False);
}

}  // namespace

Display* Connect() {
    if (display || tried) return display;
    tried = true;
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;  // the caller tells what it could not do
    XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnConnectionLost);
    atoms.wmProtocols = Intern("WM_PROTOCOLS");
    atoms.wmDeleteWindow = Intern("WM_DELETE_WINDOW");
    atoms.wmState = Intern("WM_STATE");
    atoms.netWmName = Intern("_NET_WM_NAME");
    atoms.netWmState = Intern("_NET_WM_STATE");
    atoms.netWmStateFullscreen = Intern("_NET_WM_STATE_FULLSCREEN");
    atoms.netWmStateAbove = Intern("_NET_WM_STATE_ABOVE");
    atoms.netWmPid = Intern("_NET_WM_PID");
    atoms.netWmFullscreenMonitors = Intern("_NET_WM_FULLSCREEN_MONITORS");
    atoms.netWmWindowType = Intern("_NET_WM_WINDOW_TYPE");
    atoms.netWmWindowTypeDialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    atoms.netActiveWindow = Intern("_NET_ACTIVE_WINDOW");
    atoms.netWmWindowOpacity = Intern("_NET_WM_WINDOW_OPACITY");
    atoms.motifWmHints = Intern("_MOTIF_WM_HINTS");
    atoms.utf8String = Intern("UTF8_STRING");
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
    ++trapDepth;
    trappedError = 0;
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    --trapDepth;
    trappedError = outer_;
}

bool ErrorTrap::Failed() {
    XSync(display_, False);
    return trappedError != 0;
}

}  // namespace glimmora::x11
