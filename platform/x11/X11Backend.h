// The X11 back-end, as the Linux program's choice at start sees it.
#pragma once

#include "platform/core/Backend.h"

namespace glimmora::x11 {

// The one X11 back-end of the process. Making it opens no connection: that
// happens at the first call that needs the server.
platform::Backend& TheX11Backend();

}  // namespace glimmora::x11
