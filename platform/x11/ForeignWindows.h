// Windows named by an id that may belong to another program and may be gone
// by the time we ask: a preview parent given on the command line, the saver
// window of another process. Every question is asked inside an ErrorTrap, so
// a wrong or stale id is an answer of "no such window", never the end of the
// program. The calls that answer the back-end's questions open the
// connection if it is not open yet, and answer "no" without a server.
#pragma once

#include "platform/x11/XHeaders.h"

#include <functional>

#include "geometry/Rect.h"

namespace glimmora::x11 {

// Whether `id` can name an X window at all (ids use 29 bits; 0 is none).
bool CanNameWindow(platform::NativeId id);

// The size of the window's client area; false when there is no such window.
bool ForeignClientSize(platform::NativeId window, platform::Size* size);

// Where the window is on the screen (root window coordinates); false when
// there is no such window.
bool PlaceOnScreen(Display* display, platform::NativeId window, Rect* where);

// A top-level window with this X class and title (either null: any; both
// null: none), compared without regard to case, that `isOurs` does not claim;
// 0 when there is none.
platform::NativeId FindByClassAndTitle(const char* className, const char* title,
                                       const std::function<bool(Window)>& isOurs);

// Brings the window to the front and asks a window manager, if there is one,
// to activate it; a window already on the screen gets the keyboard focus at
// once. False when there is no such window; `viewable` tells whether it was
// on the screen (one that is not gets the focus when it is mapped).
bool RaiseAndActivate(platform::NativeId window, bool* viewable);

}  // namespace glimmora::x11
