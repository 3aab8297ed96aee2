#include "platform/x11/FullScreenSpan.h"

#include <vector>

#include "platform/x11/Connection.h"
#include "platform/x11/MonitorLayout.h"
#include "platform/x11/Monitors.h"

namespace glimmora::x11 {

void SpanAllMonitors(Display* display, Window window) {
    // Window managers number monitors as Xinerama lists them. Our own
    // monitor list drops clones and may order them otherwise, which would
    // shift the numbers, so the list is read from Xinerama here.
    std::vector<Rect> monitors = XineramaScreens(display);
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
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

}  // namespace glimmora::x11
