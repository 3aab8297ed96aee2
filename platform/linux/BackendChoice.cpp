#include "platform/linux/BackendChoice.h"

#include <cstring>

namespace glimmora::platform {

namespace {

bool Set(const char* value) {
    return value != nullptr && *value != '\0';
}

std::string Shown(const char* name, const char* value) {
    if (!Set(value)) return std::string(name) + " is not set";
    return std::string(name) + "=" + value;
}

BackendDecision Refuse(std::string why) {
    return BackendDecision{BackendKind::None, "glimmora: " + why};
}

// A compositor that is there but does not answer is not passed over for X11:
// the session is a Wayland one, and the user is better told why nothing shows.
BackendDecision RefuseSilentCompositor(const char* waylandDisplay) {
    return Refuse("the Wayland compositor took the connection but did not answer; giving up (" +
                  Shown("WAYLAND_DISPLAY", waylandDisplay) + ")");
}

}  // namespace

SaverCommand CommandOf(const char* line) {
    const char* p = line ? line : "";
    // The program's name: quoted, or up to the first blank.
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (static_cast<unsigned char>(*p) > ' ') ++p;
    }
    // Then as the shell dispatches: blanks, dashes and slashes lead the letter.
    while (*p == ' ' || *p == '\t' || *p == '-' || *p == '/') ++p;
    if (*p == 's' || *p == 'S') return SaverCommand::FullScreen;
    if (*p == 'p' || *p == 'P') return SaverCommand::Preview;
    return SaverCommand::Other;
}

BackendDecision DecideBackend(const char* forced, const char* waylandDisplay, const char* display,
                              SaverCommand command, BackendProbes& probes) {
    std::string warning;
    if (Set(forced) && std::strcmp(forced, "x11") != 0 && std::strcmp(forced, "wayland") != 0) {
        warning = std::string("glimmora: unknown GLIMMORA_BACKEND \"") + forced +
                  "\" (x11 or wayland); choosing as if it were not set";
        forced = nullptr;
    }
    const bool forceX11 = Set(forced) && std::strcmp(forced, "x11") == 0;
    const bool forceWayland = Set(forced) && std::strcmp(forced, "wayland") == 0;

    if (command == SaverCommand::Preview) {
        if (forceWayland) {
            return Refuse("GLIMMORA_BACKEND=wayland cannot show a preview: /p names an X window");
        }
        if (!probes.X11()) {
            return Refuse(
                "/p needs an X display (the preview's parent is an X window), and none "
                "can be opened (" +
                Shown("DISPLAY", display) + ")");
        }
        return BackendDecision{BackendKind::X11, warning};
    }
    if (forceX11) {
        if (!probes.X11()) {
            return Refuse("GLIMMORA_BACKEND=x11, but no X display can be opened (" +
                          Shown("DISPLAY", display) + ")");
        }
        return BackendDecision{BackendKind::X11, warning};
    }
    if (forceWayland) {
        const WaylandOffer offer = probes.Wayland();
        if (offer == WaylandOffer::NoAnswer) return RefuseSilentCompositor(waylandDisplay);
        if (offer == WaylandOffer::None) {
            return Refuse("GLIMMORA_BACKEND=wayland, but no Wayland compositor answers (" +
                          Shown("WAYLAND_DISPLAY", waylandDisplay) + ")");
        }
        return BackendDecision{BackendKind::Wayland, warning};
    }
    // Chosen: only the full-screen saver has a reason to be a Wayland client.
    // The about box is an X dialog where there is an X display (Xwayland
    // too), and its text on standard error where there is none.
    if (command != SaverCommand::FullScreen || !Set(waylandDisplay)) {
        return BackendDecision{BackendKind::X11, warning};
    }
    const WaylandOffer offer = probes.Wayland();
    if (offer == WaylandOffer::NoAnswer) return RefuseSilentCompositor(waylandDisplay);
    if (offer == WaylandOffer::LayerShell) return BackendDecision{BackendKind::Wayland, warning};
    // Without a layer shell an X window (Xwayland) covers as much; a plain
    // Wayland window is the last resort.
    if (probes.X11()) return BackendDecision{BackendKind::X11, warning};
    if (offer == WaylandOffer::WindowOnly) return BackendDecision{BackendKind::Wayland, warning};
    return BackendDecision{BackendKind::X11, warning};
}

}  // namespace glimmora::platform
