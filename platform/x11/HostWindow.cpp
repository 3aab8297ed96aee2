#include "platform/x11/HostWindow.h"

#include <cstdio>
#include <cstdlib>

#include "platform/x11/Connection.h"
#include "platform/x11/HostedMode.h"

namespace glimmora::x11 {

HostWindow::HostWindow() {
    const char* value = std::getenv(kHostedVariable);
    switch (ReadHostedSetting(value)) {
        case HostedSetting::On:
            hosted_ = true;
            break;
        case HostedSetting::Unreadable:
            std::fprintf(stderr, "glimmora: %s='%s' is neither 0 nor 1; not hosted\n",
                         kHostedVariable, value);
            break;
        case HostedSetting::Off:
            break;
    }
}

void HostWindow::Adopt(Display* display, Window parent, Window child, int width, int height) {
    if (!hosted_ || host_ != 0) return;
    host_ = parent;
    child_ = child;
    width_ = width;
    height_ = height;
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    hostIsRoot_ = XGetWindowAttributes(display, parent, &attributes) && attributes.root == parent;
    // The daemon ends the hack on input, and only one client may select
    // button presses on a window: the child keeps only what drawing needs,
    // so keys, buttons and motion go on up to the daemon's window. (Not
    // mapped yet, the child has had no input to take meanwhile.)
    XSelectInput(display, child, ExposureMask | StructureNotifyMask);
    // Our own selection on the host: the daemon's selections stay as they are.
    XSelectInput(display, parent, StructureNotifyMask);
}

void HostWindow::Release(Window child) {
    if (child != child_ || child_ == 0) return;
    child_ = 0;
}

bool HostWindow::ScreenSize(platform::Size* size) const {
    if (host_ == 0) return false;
    *size = platform::Size{width_, height_};
    return true;
}

bool HostWindow::Follow(Display* display, const XEvent& event) {
    if (host_ == 0 || event.xany.window != host_) return false;
    if (event.type == DestroyNotify && event.xdestroywindow.window == host_) {
        // Our child gets its own DestroyNotify and ends the saver.
        host_ = 0;
        child_ = 0;
        hostIsRoot_ = false;
        return true;
    }
    if (event.type != ConfigureNotify || event.xconfigure.window != host_) return true;
    const int width = event.xconfigure.width;
    const int height = event.xconfigure.height;
    if (width == width_ && height == height_) return true;
    width_ = width;
    height_ = height;
    if (child_ != 0) {
        // The child's own ConfigureNotify then resizes its picture.
        ErrorTrap trap(display);
        XResizeWindow(display, child_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    return true;
}

}  // namespace glimmora::x11
