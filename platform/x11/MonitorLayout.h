// The monitors of an X screen and where pictures go on them: which monitors
// to believe, which monitor holds a window, and where each copy of the page
// lands so that no copy crosses a monitor's edge; and how long a monitor's
// frame lasts.
//
// Nothing here talks to the X server, so all of it is tested on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Letterbox.h"

namespace glimmora::x11 {

// Rectangles are on the screen (root window coordinates) or in a window.
Rect Intersection(const Rect& a, const Rect& b);

// The monitors worth using from what one source (RandR, Xinerama) reports,
// in its order: each clipped to the screen, empty ones dropped, a monitor
// reported twice (two outputs showing the same picture) kept once. Empty when
// the source has nothing usable; the caller then asks the next source.
std::vector<Rect> UsableMonitors(const std::vector<Rect>& reported, int screenWidth,
                                 int screenHeight);

// The monitor that holds most of `window`; the first monitor when the window
// touches none (or there is a tie). `monitors` must not be empty.
Rect MonitorHolding(const std::vector<Rect>& monitors, const Rect& window);

// The monitors whose outer edges bound all of them, as indices into
// `monitors`: the one reaching highest, lowest, furthest left and furthest
// right (the first of equals). What a window manager is told to stretch a
// full-screen window to; false when there are no monitors.
struct OuterMonitors {
    int top, bottom, left, right;
    bool operator==(const OuterMonitors& other) const {
        return top == other.top && bottom == other.bottom && left == other.left &&
               right == other.right;
    }
};
bool FindOuterMonitors(const std::vector<Rect>& monitors, OuterMonitors* outer);

// Where copies of the page are shown in a window placed at `window` on the
// screen, in the window's own coordinates: the whole window when it lies
// within one monitor (or touches none); otherwise the part of each monitor
// the window covers, so a window over several monitors gets one copy each.
std::vector<Rect> PictureAreas(const Rect& window, const std::vector<Rect>& monitors);

// Where the page lands in each area: letterboxed inside it, in the window's
// coordinates.
std::vector<Rect> PagePlacements(const std::vector<Rect>& areas, int pageWidth, int pageHeight);

// Microseconds from one frame to the next in a display mode with these
// timings (the pixel clock in Hz, pixels per line and lines per frame with
// the blanking); 0 for a mode that has no timings (a virtual frame buffer's)
// or a rate no monitor has (outside 20 to 500 Hz), where pacing to it would
// do harm.
std::uint64_t FramePeriodOf(unsigned long dotClock, unsigned hTotal, unsigned vTotal);

}  // namespace glimmora::x11
