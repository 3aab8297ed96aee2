// X key symbols as the virtual-key codes the program's window messages carry.
#pragma once

#include "platform/x11/XHeaders.h"

namespace glimmora::linux_desktop {

// The virtual-key code of a key symbol; 0 for a key without one.
unsigned VirtualKeyOf(KeySym symbol);

// Whether a press is a "system" key press: Alt held, Alt itself, or F10.
bool IsSystemKey(KeySym symbol, unsigned modifierState);

}  // namespace glimmora::linux_desktop
