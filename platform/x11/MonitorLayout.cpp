/*
 * Works out, from plain rectangles, which monitors count, which one holds a window and where
 * copies of the page go. Intersection underlies most of it: it clips monitors to the screen,
 * measures how much of a window each one holds and cuts a window into areas. PictureAreas gives
 * such areas in the window's coordinates, the form in which PagePlacements takes them to fit a
 * page into each. The frame period is separate arithmetic on a display mode's timings.
 */
#include "platform/x11/MonitorLayout.h"

#include <algorithm>

namespace glimmora::x11 {

namespace {

long long Area(const Rect& rect) {
    // Widened before multiplying, so large rectangles do not overflow an int.
    return rect.Empty() ? 0 : static_cast<long long>(rect.width) * rect.height;
}

}  // namespace

Rect Intersection(const Rect& a, const Rect& b) {
    int left = std::max(a.x, b.x);
    int top = std::max(a.y, b.y);
    int right = std::min(a.x + a.width, b.x + b.width);
    int bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch do not overlap. For 0,0 1920x1080 and 1800,0 400x300 the result
    // is 1800,0 120x300.
    if (right <= left || bottom <= top) return Rect{0, 0, 0, 0};
    return Rect{left, top, right - left, bottom - top};
}

std::vector<Rect> UsableMonitors(const std::vector<Rect>& reported, int screenWidth,
                                 int screenHeight) {
    const Rect screen{0, 0, screenWidth, screenHeight};
    std::vector<Rect> usable;
    for (const Rect& monitor : reported) {
        Rect shown = Intersection(monitor, screen);
        if (shown.Empty()) continue;
        // Compared after clipping, so two monitors that differ only beyond the screen's edge count
        // as one.
        if (std::find(usable.begin(), usable.end(), shown) != usable.end()) continue;
        usable.push_back(shown);
    }
    return usable;
}

Rect MonitorHolding(const std::vector<Rect>& monitors, const Rect& window) {
    Rect best = monitors.front();
    long long bestArea = 0;
    for (const Rect& monitor : monitors) {
        long long area = Area(Intersection(monitor, window));
        // Strictly greater, so the earlier monitor wins a tie and the first one stands when
        // nothing overlaps.
        if (area > bestArea) {
            best = monitor;
            bestArea = area;
        }
    }
    return best;
}

bool FindOuterMonitors(const std::vector<Rect>& monitors, OuterMonitors* outer) {
    if (monitors.empty()) return false;
    // Starts with monitor 0 on all four sides; strict comparisons below keep the lowest index
    // among equals.
    OuterMonitors found{0, 0, 0, 0};
    for (int i = 1; i < static_cast<int>(monitors.size()); ++i) {
        const Rect& m = monitors[static_cast<size_t>(i)];
        const Rect& top = monitors[static_cast<size_t>(found.top)];
        const Rect& bottom = monitors[static_cast<size_t>(found.bottom)];
        const Rect& left = monitors[static_cast<size_t>(found.left)];
        const Rect& right = monitors[static_cast<size_t>(found.right)];
        if (m.y < top.y) found.top = i;
        if (m.y + m.height > bottom.y + bottom.height) found.bottom = i;
        if (m.x < left.x) found.left = i;
        if (m.x + m.width > right.x + right.width) found.right = i;
    }
    *outer = found;
    return true;
}

std::vector<Rect> PictureAreas(const Rect& window, const std::vector<Rect>& monitors) {
    const Rect whole{0, 0, window.width, window.height};
    std::vector<Rect> areas;
    for (const Rect& monitor : monitors) {
        Rect covered = Intersection(monitor, window);
        if (covered.Empty()) continue;
        // Areas already collected from overlapping monitors are dropped, because one monitor shows
        // the whole window.
        if (covered == window) return {whole};  // inside one monitor
        areas.push_back(
            Rect{covered.x - window.x, covered.y - window.y, covered.width, covered.height});
    }
    // A window partly off the screen but on one monitor keeps its full area, not just the visible
    // part.
    if (areas.size() <= 1) return {whole};
    return areas;
}

std::vector<Rect> PagePlacements(const std::vector<Rect>& areas, int pageWidth, int pageHeight) {
    std::vector<Rect> placements;
    for (const Rect& area : areas) {
        Rect inside = Letterbox(pageWidth, pageHeight, area.width, area.height);
        // An area too small to hold any of the page gets no placement, so the result can be
        // shorter than areas.
        if (inside.width <= 0 || inside.height <= 0) continue;
        placements.push_back(
            Rect{area.x + inside.x, area.y + inside.y, inside.width, inside.height});
    }
    return placements;
}

std::uint64_t FramePeriodOf(unsigned long dotClock, unsigned hTotal, unsigned vTotal) {
    if (dotClock == 0 || hTotal == 0 || vTotal == 0) return 0;
    // The product is taken as double, so it cannot wrap. A clock of 148500000 with totals of 2200
    // and 1125 gives 60 Hz, and so 16666 microseconds after truncation.
    double rate = static_cast<double>(dotClock) / (static_cast<double>(hTotal) * vTotal);
    if (rate < 20 || rate > 500) return 0;
    return static_cast<std::uint64_t>(1e6 / rate);
}

}  // namespace glimmora::x11
