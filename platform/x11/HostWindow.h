// The window a daemon hands the program in hosted mode (see HostedMode.h), and
// everything the X11 back-end does differently because of it:
//   - the screen the program measures itself against is that window, at the
//     size the program's child was opened with and then as it is resized;
//   - our child window in it selects no key, button or pointer input, so those
//     events go on up to the daemon's window, which wants them;
//   - the child follows the host's size (a settings dialog's preview resizes),
//     and the picture is letterboxed inside the child as always.
// Without hosted mode none of this applies and every call here is a no-op.
#pragma once

#include "platform/x11/XHeaders.h"

namespace glimmora::x11 {

class HostWindow {
  public:
    // Reads GLIMMORA_HOSTED; a value it cannot read is reported once on
    // standard error and means "not hosted".
    HostWindow();

    // A child of ours was just opened, not yet mapped, inside `parent` with
    // this size. When hosted, `parent` becomes the screen and its size
    // changes are followed, and the child selects no input.
    void Adopt(Display* display, Window parent, Window child, int width, int height);
    // Our child is closing: the host's changes concern us no more.
    void Release(Window child);

    // True for our child in the host. That window is the whole screen, so
    // its picture is letterboxed inside it as one, whatever monitors it spans.
    // Not for a host that is the root window itself (the hack run on the
    // desktop by hand): that one is the X screen, shown per monitor as ever.
    bool Holds(Window window) const { return host_ != 0 && !hostIsRoot_ && window == child_; }

    // True, with the host's size, when hosted in a window; false otherwise
    // (the back-end answers as usual).
    bool ScreenSize(platform::Size* size) const;

    // Takes an event about the host window (the child is resized to match);
    // false for every other event.
    bool Follow(Display* display, const XEvent& event);

  private:
    bool hosted_ = false;
    Window host_ = 0;
    Window child_ = 0;
    bool hostIsRoot_ = false;
    int width_ = 0, height_ = 0;
};

}  // namespace glimmora::x11
