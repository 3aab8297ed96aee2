// What our windows tell a window manager, and through it other programs:
// their names (a second saver finds the first by class and title), our
// process id (which tells our own windows from others' when the focus
// moves), and for a top-level window where it wants to be and how it looks.
#pragma once

#include "platform/x11/XHeaders.h"

namespace glimmora::x11 {

// The title (WM_NAME and _NET_WM_NAME), the class ("glimmora", the asked
// class) and _NET_WM_PID, for every window of ours.
void NameWindow(Display* display, Window window, const platform::WindowRequest& request);

// Whether `window` carries this process's id (a window of ours, or of a
// dialog of ours); false for a window that is gone.
bool CarriesOurProcessId(Display* display, Window window);

// The hints of a top-level window of this size: the place and size the
// program asked for, the window manager's close request, and the states:
// full screen and frameless when `fullScreen`, above the others when the
// request is topmost.
void HintTopLevel(Display* display, Window window, const platform::WindowRequest& request,
                  int width, int height, bool fullScreen);

}  // namespace glimmora::x11
