// Whether the windows stacked above a top-level window of ours cover all of
// it, worked out from the root's children: their stacking order, whether
// they are mapped, their geometry and shape.
//
// X says a window is fully obscured (VisibilityNotify) only without a
// compositing manager: under one every window is drawn off the screen and
// none is ever reported obscured, so a locker or a full-screen window over
// the saver would leave it drawing 33 pictures a second that nobody sees.
// This answer holds with a compositor or without one.
//
// It costs nothing while nothing changes: the root's children are asked
// about only after the server said one was mapped, unmapped, moved, resized,
// restacked, reparented or destroyed (SubstructureNotify on the root), or one
// of ours changed; never by polling.
#pragma once

#include "platform/x11/XHeaders.h"

#include <map>

#include "geometry/Rect.h"
#include "platform/x11/Screen.h"

namespace glimmora::x11 {

class WindowsAbove {
  public:
    explicit WindowsAbove(const Screen& screen) : screen_(screen) {}
    WindowsAbove(const WindowsAbove&) = delete;
    WindowsAbove& operator=(const WindowsAbove&) = delete;

    // Asks for news of the root's children from now on; later calls change nothing.
    void Watch(Display* display);
    // Notes an event that may change the answers (one about the root's
    // children). It is left for others to read as well.
    void Note(const XEvent& event);
    // A window of ours was mapped, moved or resized, or the monitors changed.
    void Changed() { answers_.clear(); }
    // Whether windows stacked above `window` (a top-level window of ours)
    // cover all of what it shows on the monitors (a part of the screen no
    // monitor shows needs no cover). False while it is not viewable or on
    // no monitor, or when the server cannot tell.
    bool Cover(Window window);

  private:
    bool WorkOut(Window window);

    const Screen& screen_;
    Display* display_ = nullptr;
    Window root_ = 0;
    bool shape_ = false;              // the server has the shape extension
    std::map<Window, bool> answers_;  // forgotten at every change
};

}  // namespace glimmora::x11
