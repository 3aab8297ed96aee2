// Key symbols as the virtual-key codes the program's window messages carry.
//
// X and xkbcommon number key symbols alike (xkbcommon took over X's table),
// so the X11 back-end (XLookupKeysym) and the Wayland back-end
// (xkb_state_key_get_one_sym) hand their symbols straight to these. The
// numbers the map needs are written out in KeyMap.cpp, so this piece reads
// neither X's nor xkbcommon's headers and each back-end keeps its own.
#pragma once

#include <cstdint>

namespace glimmora::linux_desktop {

// A key symbol: an X KeySym or an xkb_keysym_t (both fit in 32 bits; 0 is
// "no symbol").
using KeySymbol = std::uint32_t;

// The virtual-key code of a key symbol; 0 for a key without one.
unsigned VirtualKeyOf(KeySymbol symbol);

// Whether a press is a "system" key press: Alt held, Alt itself, or F10.
bool IsSystemKey(KeySymbol symbol, bool altHeld);

}  // namespace glimmora::linux_desktop
