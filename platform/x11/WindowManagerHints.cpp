/*
 * Writes the properties by which window managers and other programs recognise our windows, and
 * reads one back to tell our windows from others. CarriesOurProcessId depends on NameWindow having
 * stored the process id.
 */
#include "platform/x11/WindowManagerHints.h"

#include <unistd.h>

#include <cstring>

#include "platform/x11/Connection.h"

namespace glimmora::x11 {

void NameWindow(Display* display, Window window, const platform::WindowRequest& request) {
    const Atoms& atoms = AtomsOf();
    XStoreName(display, window, request.title);
    XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(request.title),
                    static_cast<int>(std::strlen(request.title)));
    XClassHint classHint{const_cast<char*>("glimmora"), const_cast<char*>(request.className)};
    XSetClassHint(display, window, &classHint);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the id is
    // widened first.
    long pid = static_cast<long>(getpid());
    XChangeProperty(display, window, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
}

bool CarriesOurProcessId(Display* display, Window window) {
    // The window may vanish at any moment, and Xlib's default handler would end the program on the
    // resulting error.
    ErrorTrap trap(display);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool ours = false;
    // A missing property or one of another type still returns Success, but with no items, hence
    // the checks on count and format.
    if (XGetWindowProperty(display, window, AtomsOf().netWmPid, 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32) {
        ours = *reinterpret_cast<long*>(data) == static_cast<long>(getpid());
    }
    if (data) XFree(data);
    return ours;
}

void HintTopLevel(Display* display, Window window, const platform::WindowRequest& request,
                  int width, int height, bool fullScreen) {
    const Atoms& atoms = AtomsOf();
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | USSize;
    size->x = request.x;
    size->y = request.y;
    size->width = width;
    size->height = height;
    XSetWMNormalHints(display, window, size);
    XFree(size);
    // Without this protocol a window manager closes the window by cutting the client's connection.
    Atom protocols[] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, window, protocols, 1);

    Atom states[2];
    int count = 0;
    // States are packed from the front, so a window that is only topmost has its single atom
    // first. With neither state the property is not written.
    if (fullScreen) states[count++] = atoms.netWmStateFullscreen;
    if (request.topmost) states[count++] = atoms.netWmStateAbove;
    if (count > 0) {
        XChangeProperty(display, window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states), count);
    }
    if (fullScreen) {
        // No frame: flags = decorations given, decorations = none.
        long hints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(display, window, atoms.motifWmHints, atoms.motifWmHints, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    }
}

}  // namespace glimmora::x11
