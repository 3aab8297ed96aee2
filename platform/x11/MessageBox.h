// A modal message box: the text, one OK button, the caption as its title.
// Without a display the text goes to standard error instead, where a
// developer sees it.
#pragma once

#include "platform/x11/XHeaders.h"

namespace glimmora::x11 {

// Shows the box above `owner` (0: no owner; transient for it and kept above
// it when there is one) and returns when it is closed:
// by the button, Return, Space, Escape or the window manager's close. The
// answer is the button pressed: IDOK, the only one.
int ShowMessageBox(Window owner, const char* text, const char* caption);

}  // namespace glimmora::x11
