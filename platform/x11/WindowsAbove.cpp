#include "platform/x11/WindowsAbove.h"

#include <vector>

#include "platform/x11/Connection.h"
#include "platform/x11/Coverage.h"
#include "platform/x11/MonitorLayout.h"

namespace glimmora::x11 {

namespace {

// Whether what lies below may show through the window: it has an alpha
// channel (depth 32), or the compositor is asked to draw it partly opaque.
// Such a window hides nothing for certain.
bool SeeThrough(Display* display, Window window, const XWindowAttributes& attributes) {
    if (attributes.depth == 32) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, AtomsOf().netWmWindowOpacity, 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) != Success) {
        return false;
    }
    bool partly = false;
    if (data != nullptr) {
        // Format 32 comes as longs; fully opaque is 0xFFFFFFFF.
        partly = type == XA_CARDINAL && format == 32 && count == 1 &&
                 (*reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul) != 0xFFFFFFFFul;
        XFree(data);
    }
    return partly;
}

// What a root's child hides, on the screen: its bounding shape where it has
// one (an odd-shaped window hides only that), else its rectangle with the
// border.
void AddWhatItHides(Display* display, bool shape, Window window, const XWindowAttributes& a,
                    std::vector<Rect>& covers) {
    if (shape) {
        Bool boundingShaped = False, clipShaped = False;
        int x = 0, y = 0;
        unsigned width = 0, height = 0;
        if (XShapeQueryExtents(display, window, &boundingShaped, &x, &y, &width, &height,
                               &clipShaped, &x, &y, &width, &height) &&
            boundingShaped) {
            int count = 0, ordering = 0;
            XRectangle* rectangles =
                XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
            // Relative to the window's origin, inside its border.
            for (int i = 0; i < count; ++i) {
                covers.push_back(Rect{a.x + a.border_width + rectangles[i].x,
                                      a.y + a.border_width + rectangles[i].y, rectangles[i].width,
                                      rectangles[i].height});
            }
            if (rectangles != nullptr) XFree(rectangles);
            return;
        }
    }
    covers.push_back(Rect{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width});
}

// The parent of `window`, or 0 when the server cannot tell.
Window ParentOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    return parent;
}

}  // namespace

void WindowsAbove::Watch(Display* display) {
    if (display_ != nullptr) return;
    display_ = display;
    root_ = DefaultRootWindow(display);
    int eventBase = 0, errorBase = 0;
    shape_ = XShapeQueryExtension(display, &eventBase, &errorBase);
    // Other parts of the program may listen on the root already: keep theirs.
    long mask = SubstructureNotifyMask;
    XWindowAttributes root;
    if (XGetWindowAttributes(display, root_, &root)) mask |= root.your_event_mask;
    XSelectInput(display, root_, mask);
    answers_.clear();
}

void WindowsAbove::Note(const XEvent& event) {
    if (display_ == nullptr || event.xany.window != root_) return;
    switch (event.type) {
        case MapNotify:
        case UnmapNotify:
        case ConfigureNotify:  // moved, resized or restacked
        case CirculateNotify:
        case ReparentNotify:  // a window manager framed one, or let it go
        case DestroyNotify:
        case GravityNotify:
            answers_.clear();
            break;
        default:
            break;
    }
}

bool WindowsAbove::Cover(Window window) {
    if (display_ == nullptr) return false;
    auto known = answers_.find(window);
    if (known != answers_.end()) return known->second;
    const bool covered = WorkOut(window);
    answers_[window] = covered;
    return covered;
}

bool WindowsAbove::WorkOut(Window window) {
    // Windows may go while we ask: a window gone is one that covers nothing.
    ErrorTrap trap(display_);
    XWindowAttributes ours;
    if (!XGetWindowAttributes(display_, window, &ours) || ours.map_state != IsViewable) {
        return false;
    }
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child)) return false;
    // What of it the monitors show: a locker may cover each monitor and
    // leave the parts of the screen no monitor shows bare.
    const Rect where{x, y, ours.width, ours.height};
    std::vector<Rect> areas;
    for (const Rect& monitor : screen_.Shown()) {
        const Rect area = Intersection(where, monitor);
        if (!area.Empty()) areas.push_back(area);
    }
    if (areas.empty()) return false;

    // The root's child that holds ours: ours, or a window manager's frame.
    Window top = window;
    for (;;) {
        const Window parent = ParentOf(display_, top);
        if (parent == 0) return false;
        if (parent == root_) break;
        top = parent;
    }

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root_, &root, &parent, &children, &count)) return false;
    // Bottom first: what comes after ours is stacked above it.
    std::vector<Rect> covers;
    bool above = false;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == top) {
            above = true;
            continue;
        }
        if (!above) continue;
        XWindowAttributes other;
        if (!XGetWindowAttributes(display_, children[i], &other)) continue;
        if (other.map_state != IsViewable || other.c_class != InputOutput) continue;
        if (SeeThrough(display_, children[i], other)) continue;
        AddWhatItHides(display_, shape_, children[i], other, covers);
    }
    if (children != nullptr) XFree(children);
    if (!above) return false;
    for (const Rect& area : areas) {
        if (!CoveredBy(area, covers)) return false;
    }
    return true;
}

}  // namespace glimmora::x11
