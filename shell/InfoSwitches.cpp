/*
 * Compares the first argument with two fixed strings and writes the matching answer to the stream
 * the caller passes in. It keeps no state and makes no window or display call. The version text
 * comes from a macro, and the guard below stops a build that does not define it.
 */
#include "shell/InfoSwitches.h"

#include <cstring>

#ifndef GLIMMORA_VERSION
#error "GLIMMORA_VERSION: the package version, set by the build (cmake/GlimmoraVersion.cmake)"
#endif

namespace {

// Adjacent literals join into one string, so each line needs its own \n. It goes out through
// fputs, so a percent sign here would not be doubled.
const char kUsage[] =
    "Usage: glimmora /s | /p WINDOW | /c\n"
    "       glimmora --help | --version\n"
    "A palette-animated plasma screen saver.\n"
    "\n"
    "  /s         full screen, on every monitor; a key, a button or a move of the\n"
    "             mouse ends it once its first seconds have passed\n"
    "  /p WINDOW  preview inside the X window WINDOW (an id in decimal); X11 only\n"
    "  /c         the about box (also with no argument)\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "The letter may be upper or lower case, after a / or a -.\n"
    "\n"
    "Environment:\n"
    "  WAYLAND_DISPLAY   with a compositor that offers a layer shell (sway and\n"
    "                    other wlroots compositors, KDE Plasma), /s is a Wayland\n"
    "                    client covering every output; otherwise X11 (Xwayland too)\n"
    "  DISPLAY           the X display\n"
    "  GLIMMORA_BACKEND  x11 or wayland: use that one, or say why it cannot start\n"
    "  GLIMMORA_HOSTED   1: the /p window is the whole screen (screen-saver daemons)\n"
    "  GLIMMORA_NO_XRENDER, GLIMMORA_NO_VIEWPORTER\n"
    "                    1: the program scales the picture itself, not the X server\n"
    "                    or the Wayland compositor\n"
    "\n"
    "Starting it when the session is idle (swayidle, KDE Plasma, Hyprland) is told\n"
    "in the manual page, man glimmora, with a ready example in\n"
    "/usr/share/doc/glimmora/swayidle-config.example.\n";

}  // namespace

bool AnswerInfoSwitch(int argc, const char* const* argv, std::FILE* out) {
    // The count is tested before argv[1] is read.
    if (argc < 2 || argv[1] == nullptr) return false;
    // The match is exact and case-sensitive: `--Help`, or `/s --help` with the switch second,
    // returns false.
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, out);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        // The macro must expand to a C string, because %s reads it.
        std::fprintf(out, "glimmora %s\n", GLIMMORA_VERSION);
        return true;
    }
    return false;
}
