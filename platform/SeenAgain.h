// Seen again after a while unseen: when nothing the program shows could be
// seen for a stretch (other windows or a lock screen over all of it, the
// monitors powered down) and then can be again, each of its windows gets this
// message, ahead of anything else waiting. wParam: how long the stretch
// lasted, in milliseconds.
//
// The message queue of platform/core sends it, on the back-ends that can tell
// whether the program is seen (X11, Wayland). On Windows the window is never
// reported unseen and nothing sends it, so a window procedure that handles
// it behaves there as before.
#pragma once

#include "platform/platform.h"

constexpr UINT SeenAgainMessage = WM_APP + 0x5EE;
