// The Wayland back-end, as the Linux program's choice at start sees it.
#pragma once

#include "platform/core/Backend.h"

namespace glimmora::wayland {

enum class Offer {
    None,        // no compositor answers, or it lacks surfaces or shared memory
    LayerShell,  // wlr-layer-shell: a surface on every output, above everything
    WindowOnly,  // xdg-shell only: one full-screen window
    NoAnswer,    // the compositor took the connection and did not answer in time
};

// Connects to the compositor of WAYLAND_DISPLAY (once; later calls give the
// same answer) and says what it offers the saver.
Offer ProbeCompositor();
// Closes the connection a probe opened, when another back-end was chosen.
void ReleaseCompositor();

// The one Wayland back-end of the process, on the probed connection.
platform::Backend& TheWaylandBackend();

}  // namespace glimmora::wayland
