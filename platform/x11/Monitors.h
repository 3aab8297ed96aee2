// The monitor layout of the X screen, read from the server and followed
// while the program runs.
//
// The layout comes from the best source the server has: RandR's monitor
// list (1.5), else the lit CRTCs (RandR 1.2), else Xinerama, else the whole
// screen as one monitor. The primary monitor comes first where the server
// names one. RandR's change notices (a monitor added, removed, moved or
// resized, its mode changed, the screen resized) mark the layout for reading
// again. The display's refresh is read with the layout, from the same CRTCs,
// so it follows the monitors too.
#pragma once

#include "platform/x11/XHeaders.h"

#include <cstdint>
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
    Rect WholeScreen() const { return screen_; }
    // Microseconds from one frame of the display to the next: the refresh of
    // the first lit CRTC whose mode gives one. 0 where there is nothing to
    // wait for (a virtual frame buffer, a server without RandR 1.2).
    std::uint64_t FramePeriod() const { return framePeriod_; }

    // Takes a change notice of RandR's (false for any other event). The
    // layout is read again by Update, once however many notices came.
    bool Take(XEvent& event);
    // Reads the layout (and the refresh) again if a notice came since the
    // last read; true when the screen or a monitor changed.
    bool Update();

  private:
    // What the CRTCs tell, read once for both: where the lit ones are (the
    // primary first) and the frame period.
    struct Crtcs {
        std::vector<Rect> lit;
        std::uint64_t framePeriod = 0;
    };

    void Read();
    std::vector<Rect> FromMonitorList() const;
    Crtcs ReadCrtcs() const;

    Display* display_;
    Window root_;
    bool randr_ = false;
    int randrEvents_ = 0;
    int randrMajor_ = 0, randrMinor_ = 0;
    bool stale_ = false;
    Rect screen_{0, 0, 0, 0};
    std::vector<Rect> monitors_;
    std::uint64_t framePeriod_ = 0;
};

}  // namespace glimmora::x11
