#include "platform/x11/Screen.h"

#include "platform/x11/Connection.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/MonitorLayout.h"

namespace glimmora::x11 {

void Screen::Watch(Display* display) {
    if (monitors_) return;
    display_ = display;
    monitors_ = std::make_unique<MonitorWatch>(display);
}

platform::Size Screen::SizeSeenFrom(Display* display, platform::NativeId window) {
    // A daemon's hack: the window it was given is the whole screen.
    platform::Size hosted;
    if (host_.ScreenSize(&hosted)) return hosted;
    Watch(display);
    Rect where;
    if (window == 0 || !PlaceOnScreen(display, window, &where)) {
        return platform::Size{Whole().width, Whole().height};
    }
    Rect monitor = MonitorHolding(monitors_->Monitors(), where);
    return platform::Size{monitor.width, monitor.height};
}

Rect Screen::Whole() const {
    return monitors_ ? monitors_->WholeScreen() : Rect{0, 0, 0, 0};
}

std::vector<Rect> Screen::Shown() const {
    if (!monitors_ || monitors_->Monitors().empty()) return {Whole()};
    return monitors_->Monitors();
}

bool Screen::Take(XEvent& event) {
    if (monitors_ && monitors_->Take(event)) return true;
    return host_.Follow(display_, event);
}

bool Screen::Update() {
    return monitors_ && monitors_->Update();
}

void Screen::Adopt(Window parent, Window child, int width, int height) {
    host_.Adopt(display_, parent, child, width, height);
}

void Screen::Release(Window child) {
    host_.Release(child);
}

std::vector<Rect> Screen::AreasOf(Window window, int width, int height) const {
    const std::vector<Rect> whole{Rect{0, 0, width, height}};
    if (!monitors_ || host_.Holds(window)) return whole;
    Rect where;
    if (!PlaceOnScreen(display_, window, &where)) return whole;
    return PictureAreas(where, monitors_->Monitors());
}

void Screen::SpanAllMonitors(Window window) const {
    // Window managers number monitors as Xinerama lists them. Our own
    // monitor list drops clones and may order them otherwise, which would
    // shift the numbers, so the list is read from Xinerama here.
    std::vector<Rect> monitors = XineramaScreens(display_);
    OuterMonitors outer;
    // On one monitor the window manager's fit is already the whole screen.
    if (monitors.size() < 2 || !FindOuterMonitors(monitors, &outer)) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomsOf().netWmFullscreenMonitors;
    event.xclient.format = 32;
    event.xclient.data.l[0] = outer.top;
    event.xclient.data.l[1] = outer.bottom;
    event.xclient.data.l[2] = outer.left;
    event.xclient.data.l[3] = outer.right;
    event.xclient.data.l[4] = 1;  // from an ordinary application
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_);
}

std::uint64_t Screen::FramePeriod() {
    if (!monitors_) {
        Display* display = Connected();
        if (display == nullptr) return 0;
        Watch(display);
    }
    return monitors_->FramePeriod();
}

}  // namespace glimmora::x11
