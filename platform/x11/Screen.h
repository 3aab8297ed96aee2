// The screen as the saver sees it: the X screen and its monitors, followed
// while the program runs, or in hosted mode the daemon's window that stands
// for the whole screen (HostWindow.h).
//
// Everything that depends on where the monitors are is decided here, so a
// monitor that comes, goes, moves or changes its mode reaches all of it at
// once:
//   - the size the program measures itself against (SizeSeenFrom);
//   - the areas a window of ours shows a copy of the page in, one per
//     monitor it spans (AreasOf);
//   - the request that stretches a full-screen window over every monitor
//     when a window manager runs (SpanAllMonitors);
//   - the display's frame period, which paces the animation (FramePeriod).
//
// (Xlib has a `Screen` structure in the global namespace; the back-end never
// uses it, and inside glimmora::x11 this class is the one meant.)
#pragma once

#include "platform/x11/XHeaders.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/x11/HostWindow.h"
#include "platform/x11/Monitors.h"

namespace glimmora::x11 {

class Screen {
  public:
    // Reads GLIMMORA_HOSTED; talks to no server yet.
    Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Starts following the monitors of `display`: at the first call that
    // needs them (a window opened, the screen's size asked); later calls
    // change nothing.
    void Watch(Display* display);

    // What the program takes for the screen's size, seen from `window` (ours
    // or another program's; 0 for none). Hosted: the daemon's window. About
    // a window: the monitor that holds most of it, so a window filling its
    // monitor counts as full screen. With no window: the whole X screen,
    // which a full-screen window covers with a copy of the page per monitor.
    platform::Size SizeSeenFrom(Display* display, platform::NativeId window);

    // The whole X screen: what a full-screen window covers.
    Rect Whole() const;
    // The monitors, on the screen: the parts of it anyone can see. The whole
    // screen before the monitors are followed.
    std::vector<Rect> Shown() const;

    // Takes an event that concerns the screen: a RandR change notice or news
    // of the host window. False for every other event.
    bool Take(XEvent& event);
    // Reads the monitors again if a notice came since the last read (the
    // frame period with them); true when the screen or a monitor changed, so
    // the windows must follow.
    bool Update();

    // Our child window was opened inside `parent` (a preview): in hosted
    // mode the parent becomes the screen. Release: the child is closing.
    void Adopt(Window parent, Window child, int width, int height);
    void Release(Window child);

    // Where the copies of the page go in our window `window` of this size,
    // in its own coordinates: one area per monitor it spans, the whole
    // window where it lies on one monitor, is the host's child, or is gone.
    std::vector<Rect> AreasOf(Window window, int width, int height) const;

    // Asks a window manager to stretch the full-screen `window` over every
    // monitor. Sent once the window is mapped (a window manager ignores it
    // for a window it does not manage yet) and again after the monitors
    // change; without a window manager nobody reads it and the window keeps
    // the size it asked for.
    void SpanAllMonitors(Window window) const;

    // Microseconds from one frame of the display to the next; 0 when there
    // is nothing to wait for (no display yet, a virtual frame buffer).
    std::uint64_t FramePeriod();

  private:
    Display* display_ = nullptr;
    std::unique_ptr<MonitorWatch> monitors_;
    HostWindow host_;
};

}  // namespace glimmora::x11
