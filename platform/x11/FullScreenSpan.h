// Keeping a full-screen window over every monitor when a window manager runs.
//
// A window manager fits a full-screen window to the one monitor it is on,
// which would leave the desktop showing on the others. EWMH lets a client
// name the monitors whose outer edges the window should reach instead
// (_NET_WM_FULLSCREEN_MONITORS); the saver names the outermost ones, so its
// window covers the whole X screen again. Without a window manager nobody
// reads the request and the window keeps the size it asked for.
#pragma once

// Before any X header: X names event types with macros (Expose, KeyPress).
#include "platform/core/Backend.h"

#include <X11/Xlib.h>

namespace glimmora::x11 {

// Asks the window manager to stretch the full-screen `window` over every
// monitor. Send it once the window is mapped (a window manager ignores it
// for a window it does not manage yet) and again after the monitors change.
void SpanAllMonitors(Display* display, Window window);

}  // namespace glimmora::x11
