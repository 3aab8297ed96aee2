// The monitor layout of the X screen, read from the server and followed
// while the program runs.
//
// The layout comes from the best source the server has: RandR's monitor
// list (1.5), else the lit CRTCs (RandR 1.2), else Xinerama, else the whole
// screen as one monitor. The primary monitor comes first where the server
// names one. RandR's change notices (a monitor added, removed, moved or
// resized, the screen resized) mark the layout for reading again.
#pragma once

// Before any X header: X names event types with macros (Expose, KeyPress).
#include "platform/core/Backend.h"

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/MonitorLayout.h"

namespace glimmora::x11 {

// The monitors as Xinerama lists them, every entry kept and in its order
// (the numbering window managers use); empty without Xinerama.
std::vector<Rect> XineramaScreens(Display* display);

class MonitorWatch {
  public:
    // Reads the layout and asks the server for its change notices.
    explicit MonitorWatch(Display* display);

    const std::vector<Rect>& Monitors() const { return monitors_; }
    // The whole screen: what a full-screen window covers.
    Rect Screen() const { return screen_; }

    // Takes a change notice of RandR's (false for any other event). The
    // layout is read again by Refresh, once however many notices came.
    bool Take(XEvent& event);
    // Reads the layout again if a notice came since the last read; true when
    // the screen or a monitor changed.
    bool Refresh();

  private:
    void Read();
    std::vector<Rect> FromMonitorList() const;
    std::vector<Rect> FromCrtcs() const;
    std::vector<Rect> FromXinerama() const;

    Display* display_;
    Window root_;
    bool randr_ = false;
    int randrEvents_ = 0;
    int randrMajor_ = 0, randrMinor_ = 0;
    bool stale_ = false;
    Rect screen_{0, 0, 0, 0};
    std::vector<Rect> monitors_;
};

}  // namespace glimmora::x11
