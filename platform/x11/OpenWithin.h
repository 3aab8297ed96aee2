// Opening an X display with a time limit, for the saver and glimmora-idle
// alike: a server that takes the connection and never answers (hung, stopped,
// or a socket that is no X server) must not hold either program for ever.
//
// XOpenDisplay connects and then blocks in Xlib until the server's setup
// reply comes; Xlib offers no time limit and no way to hand it a socket we
// could watch ourselves, and it goes back to waiting when a signal interrupts
// it. So the opening, and the first requests the caller needs answered, run
// on a helper thread while the caller waits for it by the clock.
//
// Xlib is used by one thread at a time only: the caller makes no X call
// while it waits, and takes the display only once the helper has finished
// with it. A helper that was given up on stays inside Xlib, on a connection
// of its own that nobody else knows; it never hands its display to anyone, and
// until it has left Xlib every later opening is refused at once (TimedOut),
// so no new connection is made beside it (Xlib would make a second
// XOpenDisplay wait behind the first anyway: it holds its global lock there).
// A server that answers after all only gets its connection closed.
#pragma once

// Xlib's own name for its display, declared here so that glimmora-idle, which
// shares this file, need not read the back-end's headers (XHeaders.h).
typedef struct _XDisplay Display;

namespace glimmora::x11 {

enum class OpenResult {
    Opened,    // the display is open and the first requests were answered
    NoServer,  // XOpenDisplay failed: no server there, or it refused us
    Refused,   // the first requests said no (e.g. a missing extension)
    TimedOut,  // no answer in time; the display is not ours
};

// The caller's first requests, made on the helper thread right after the
// setup: true when the display will do. A plain function, so that it cannot
// hold on to the caller's stack, which may be gone when a late answer comes.
using FirstRequests = bool (*)(Display* display);

// Opens `name` (null: $DISPLAY) and makes `first` on it (may be null), at
// most `milliseconds` in all. On Opened, `display` is the open display, now
// the caller's; otherwise it is null and nothing is left to close.
OpenResult OpenDisplayWithin(const char* name, int milliseconds, FirstRequests first,
                             Display*& display);

}  // namespace glimmora::x11
