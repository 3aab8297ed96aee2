// A modal message box: the text, one OK button, the caption as its title.
#pragma once

// Before any X header: X names event types with macros (Expose, KeyPress).
#include "platform/core/Backend.h"

#include <X11/Xlib.h>

namespace glimmora::x11 {

// Shows the box above `owner` (0: no owner) and returns when it is closed:
// by the button, Return, Space, Escape or the window manager's close.
void RunMessageBox(Display* display, Window owner, const char* text, const char* caption);

}  // namespace glimmora::x11
