// Hosted mode: glimmora runs inside a window that a screen-saver daemon (or
// its settings dialog) gives it, and the daemon keeps the screen and the input.
//
// glimmora-xscreensaver sets GLIMMORA_HOSTED=1 before it runs `glimmora /p ID`.
// The preview path then treats the window it was given as its whole screen, so
// the saver animates there at any size instead of showing the preview line,
// and leaves keys, buttons and pointer motion to the daemon, which ends the
// hack itself. Without the variable, /p keeps its usual meaning: a window
// smaller than the screen shows the preview line.
//
// This header needs no X server and no X header: the hack includes it for the
// variable's name.
#pragma once

namespace glimmora::x11 {

constexpr const char* kHostedVariable = "GLIMMORA_HOSTED";
constexpr const char* kHostedOn = "1";

enum class HostedSetting {
    Off,         // unset, empty or "0"
    On,          // "1"
    Unreadable,  // anything else: not hosted, and worth a warning
};

// What the variable's value (null when unset) asks for.
HostedSetting ReadHostedSetting(const char* value);

}  // namespace glimmora::x11
