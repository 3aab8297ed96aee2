// What this session's desktop says of its own blank, read once at start:
// GNOME's idle-delay, KDE's dimming, power-off and lock times. (The X
// server's own times come from the X11 source's connection.)
#pragma once

#include "desktop/idle/BlankTime.h"

namespace glimmora::idle {

BlankTime ReadDesktopBlankTime();

}  // namespace glimmora::idle
