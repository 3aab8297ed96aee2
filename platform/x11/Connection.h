// The connection to the X server, opened on first use and kept for the life
// of the process.
//
// X errors never end the program: the handler records them, and code that
// asks about windows that may be gone (a preview parent, another process's
// saver) wraps the request in an ErrorTrap. Losing the server ends the
// process at once with one line on standard error.
#pragma once

#include "platform/x11/XHeaders.h"

namespace glimmora::x11 {

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState;
    Atom netWmName, netWmState, netWmStateFullscreen, netWmStateAbove, netWmPid;
    Atom netWmFullscreenMonitors, netWmWindowOpacity;
    Atom netWmWindowType, netWmWindowTypeDialog, netActiveWindow, motifWmHints, utf8String;
};

// The display, or null when none can be opened (no DISPLAY, no server).
// A server that takes the connection but does not answer within 5 s
// (OpenWithin.h) ends the process: one line on standard error, status 255.
Display* Connect();
// The display if it is already open; never tries to open it.
Display* Connected();
const Atoms& AtomsOf();

// Catches the X errors of the requests made while it lives.
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    // Waits for the server to answer everything sent so far; true when one
    // of the requests made since the trap was set failed.
    bool Failed();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

  private:
    Display* display_;
    int outer_;
};

}  // namespace glimmora::x11
