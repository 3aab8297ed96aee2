// Which back-end the Linux program runs on, decided once at start from the
// command, the environment and what answers: a Wayland compositor with a
// layer shell takes the full-screen saver; X11 takes the rest (Xwayland
// included), and always the preview, whose parent is an X window.
//
// The decision is kept apart from the probing, so every case can be tried
// without a display (tests/unit/linux).
#pragma once

#include <string>

namespace glimmora::platform {

// What the command line asks for, read as the shell reads it.
enum class SaverCommand {
    FullScreen,  // /s
    Preview,     // /p ID
    Other,       // the about box, or a switch the shell refuses
};
// `commandLine` is the whole line (GetCommandLineA), the program's name first.
SaverCommand CommandOf(const char* commandLine);

// What a Wayland compositor offers the saver.
enum class WaylandOffer {
    None,        // no compositor answers (or it lacks the basics: surfaces, shared memory)
    LayerShell,  // a surface on every output, above everything
    WindowOnly,  // only ordinary windows (xdg-shell): one full-screen window
    NoAnswer,    // a compositor took the connection but did not answer in time
};

// The answers the decision may need, asked only when it does.
class BackendProbes {
  public:
    virtual WaylandOffer Wayland() = 0;
    virtual bool X11() = 0;  // an X display can be opened

  protected:
    ~BackendProbes() = default;
};

enum class BackendKind { X11, Wayland, None };

struct BackendDecision {
    BackendKind kind;
    // One line for standard error ("" for none): a warning beside a usable
    // back-end, or, with BackendKind::None, why the forced one cannot start.
    std::string message;
};

// forced: GLIMMORA_BACKEND (null or "" when unset); waylandDisplay:
// WAYLAND_DISPLAY; display: DISPLAY (for the messages only).
BackendDecision DecideBackend(const char* forced, const char* waylandDisplay, const char* display,
                              SaverCommand command, BackendProbes& probes);

}  // namespace glimmora::platform
