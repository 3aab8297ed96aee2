// What this session's desktop says of its own blank, read once at start:
// GNOME's idle-delay, KDE's dimming, power-off and lock times, the X
// server's screen saver and DPMS.
#pragma once

#include "desktop/idle/BlankTime.h"

namespace glimmora::idle {

BlankTime ReadDesktopBlankTime();

}  // namespace glimmora::idle
