/*
 * Follows the monitors in three steps: the constructor asks for RandR's notices and reads once,
 * Take marks the layout stale, and Update reads it again and tells whether it changed. Both reads
 * go through Read, which replaces the screen size, the frame period and the monitor list together.
 * It ends with at least one monitor, so callers need no empty case.
 */
#include "platform/x11/Monitors.h"

#include <algorithm>

namespace glimmora::x11 {

namespace {

// Compares as a pair: 2.0 satisfies 1.5 although its minor number is smaller, while 1.4 does not.
bool AtLeast(int major, int minor, int wantMajor, int wantMinor) {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

}  // namespace

// The entries are returned unfiltered; Read passes them through UsableMonitors itself.
std::vector<Rect> XineramaScreens(Display* display) {
    std::vector<Rect> found;
    int events = 0, errors = 0;
    if (!XineramaQueryExtension(display, &events, &errors) || !XineramaIsActive(display)) {
        return found;
    }
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
    if (screens == nullptr) return found;
    for (int i = 0; i < count; ++i) {
        found.push_back(
            Rect{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
    }
    XFree(screens);
    return found;
}

// When RandR does not answer, randr_ stays false: Take then refuses every event, both RandR
// readers return nothing, and Read falls through to Xinerama or the whole screen.
MonitorWatch::MonitorWatch(Display* display)
    : display_(display), root_(DefaultRootWindow(display)) {
    int errorBase = 0;
    if (XRRQueryExtension(display, &randrEvents_, &errorBase) &&
        XRRQueryVersion(display, &randrMajor_, &randrMinor_)) {
        randr_ = true;
        int mask = RRScreenChangeNotifyMask;
        if (AtLeast(randrMajor_, randrMinor_, 1, 2)) {
            mask |= RRCrtcChangeNotifyMask | RROutputChangeNotifyMask;
        }
        // Selected before the first Read, so a change that happens in between still produces a
        // notice.
        XRRSelectInput(display, root_, mask);
    }
    Read();
}

bool MonitorWatch::Take(XEvent& event) {
    if (!randr_) return false;
    // Extension events are numbered from a base the server assigns: with a base of 89, type 90
    // gives 1, which is RRNotify.
    int type = event.type - randrEvents_;
    if (type != RRScreenChangeNotify && type != RRNotify) return false;
    // Keeps Xlib's idea of the screen's size up to date.
    XRRUpdateConfiguration(&event);
    stale_ = true;
    return true;
}

// A changed refresh alone is stored but returns false, since only the rectangles are compared. The
// lists are compared in order, so the same monitors in another order count as a change.
bool MonitorWatch::Update() {
    if (!stale_) return false;
    stale_ = false;
    Rect screen = screen_;
    std::vector<Rect> monitors = monitors_;
    Read();
    return screen != screen_ || monitors != monitors_;
}

void MonitorWatch::Read() {
    int screen = DefaultScreen(display_);
    // Xlib's own record of the size, kept only if the geometry request below fails.
    screen_ = Rect{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
    // The root window's size is the screen's as the server has it now, also
    // before Xlib has seen the notice of its change.
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth)) {
        screen_ = Rect{0, 0, static_cast<int>(width), static_cast<int>(height)};
    }
    // Read even when the monitor list will be used, because the frame period comes only from here.
    Crtcs crtcs = ReadCrtcs();
    framePeriod_ = crtcs.framePeriod;
    // The sources, best first; the next one is asked only when one has nothing usable.
    monitors_ = UsableMonitors(FromMonitorList(), screen_.width, screen_.height);
    if (monitors_.empty()) monitors_ = UsableMonitors(crtcs.lit, screen_.width, screen_.height);
    if (monitors_.empty()) {
        monitors_ = UsableMonitors(XineramaScreens(display_), screen_.width, screen_.height);
    }
    if (monitors_.empty()) monitors_ = {screen_};
}

std::vector<Rect> MonitorWatch::FromMonitorList() const {
    std::vector<Rect> found;
    if (!randr_ || !AtLeast(randrMajor_, randrMinor_, 1, 5)) return found;
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &count);
    if (monitors == nullptr) return found;
    for (int i = 0; i < count; ++i) {
        Rect rect{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        if (monitors[i].primary) {
            found.insert(found.begin(), rect);
        } else {
            found.push_back(rect);
        }
    }
    XRRFreeMonitors(monitors);
    return found;
}

MonitorWatch::Crtcs MonitorWatch::ReadCrtcs() const {
    Crtcs found;
    if (!randr_ || !AtLeast(randrMajor_, randrMinor_, 1, 2)) return found;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_);
    if (resources == nullptr) return found;
    // Stays 0 without a primary output, or when that output is not lit. No CRTC has the id 0, so
    // the list then keeps the server's order.
    RRCrtc primaryCrtc = 0;
    if (AtLeast(randrMajor_, randrMinor_, 1, 3)) {
        RROutput primary = XRRGetOutputPrimary(display_, root_);
        if (primary != 0) {
            if (XRROutputInfo* output = XRRGetOutputInfo(display_, resources, primary)) {
                primaryCrtc = output->crtc;
                XRRFreeOutputInfo(output);
            }
        }
    }
    for (int c = 0; c < resources->ncrtc; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, resources, resources->crtcs[c]);
        // A CRTC can vanish between the two requests; the others still count.
        if (crtc == nullptr) continue;
        if (crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
            Rect rect{crtc->x, crtc->y, static_cast<int>(crtc->width),
                      static_cast<int>(crtc->height)};
            if (resources->crtcs[c] == primaryCrtc) {
                found.lit.insert(found.lit.begin(), rect);
            } else {
                found.lit.push_back(rect);
            }
        }
        // Stops at the first mode that gives a period; a result of 0 leaves the search to the next
        // CRTC. For example, a dot clock of 148,500,000 with totals of 2200 by 1125 is 60 frames a
        // second, about 16,667 microseconds.
        for (int m = 0; m < resources->nmode && found.framePeriod == 0; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id == crtc->mode) {
                found.framePeriod = FramePeriodOf(mode.dotClock, mode.hTotal, mode.vTotal);
            }
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace glimmora::x11
