/*
 * Asks the X server about windows that other programs own and may destroy at any moment. A call
 * given an id first rejects values that cannot be an X id, then sets an ErrorTrap and queries the
 * window, and writes its result only when the query succeeded. The search by class and title
 * instead walks the window tree down from the root of the default screen, under one trap for the
 * whole walk. Activation reads the attributes first, because the root to notify and the choice to
 * set the focus both come from them.
 */
#include "platform/x11/ForeignWindows.h"

#include <strings.h>

#include <string>

#include "platform/x11/Connection.h"

namespace glimmora::x11 {

namespace {

using platform::NativeId;

// X window ids use 29 bits; anything larger names no window.
constexpr NativeId kLargestId = 0x1FFFFFFF;

// Top-level windows sit at most a few frames deep below the root.
constexpr int kDeepestFrame = 4;

// A null on either side matches nothing, so a window without a class does not pass for one that
// was asked for.
bool SameText(const char* a, const char* b) {
    return a && b && strcasecmp(a, b) == 0;
}

// The title of a window: _NET_WM_NAME, else WM_NAME.
std::string TitleOf(Display* display, Window window) {
    const Atoms& atoms = AtomsOf();
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so 1024 reads at most 4096 bytes of title. With
    // format 8, count is in bytes.
    if (XGetWindowProperty(display, window, atoms.netWmName, 0, 1024, False, atoms.utf8String,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    // Data in another format is released here, before the fallback to the older property.
    if (data) XFree(data);
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

bool ClassIs(Display* display, Window window, const char* className) {
    if (className == nullptr) return true;
    XClassHint hint{nullptr, nullptr};
    // Xlib allocates both strings and the caller frees them, so the comparison has to come before
    // the frees. The hint starts out null, so a failed call leaves nothing to free.
    bool same = XGetClassHint(display, window, &hint) && SameText(hint.res_class, className);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return same;
}

// Looks through `window` and what lies below it, depth frames below the root.
NativeId Search(Display* display, Window window, const char* className, const char* title,
                const std::function<bool(Window)>& isOurs, int depth) {
    // Depth 0 is the root itself, which is no candidate. A window of ours is passed over, but its
    // children are still searched. The class is compared first, which saves fetching the title of
    // windows that fail it.
    if (depth > 0 && !isOurs(window) && ClassIs(display, window, className) &&
        (title == nullptr || SameText(TitleOf(display, window).c_str(), title))) {
        return window;
    }
    // Windows at depth 4 are still compared above; only their children are left out.
    if (depth >= kDeepestFrame) return 0;
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    // A window that vanished ends just this branch; the caller's loop goes on with its siblings.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    NativeId found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = Search(display, children[i], className, title, isOurs, depth + 1);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

bool CanNameWindow(NativeId id) {
    return id != 0 && id <= kLargestId;
}

bool ForeignClientSize(NativeId window, platform::Size* size) {
    if (!CanNameWindow(window)) return false;
    Display* display = Connect();
    if (display == nullptr) return false;
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    Status status = XGetWindowAttributes(display, static_cast<Window>(window), &attributes);
    // On failure *size keeps what the caller had in it.
    if (trap.Failed() || status == 0) return false;
    *size = platform::Size{attributes.width, attributes.height};
    return true;
}

bool PlaceOnScreen(Display* display, NativeId window, Rect* where) {
    if (!CanNameWindow(window)) return false;
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    Window child;
    int x = 0, y = 0;
    Window id = static_cast<Window>(window);
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame. Translating the window's own corner gives root coordinates: a borderless client at
    // 4,24 inside a frame whose interior starts at 100,50 yields 104,74.
    if (!XGetWindowAttributes(display, id, &attributes) ||
        !XTranslateCoordinates(display, id, attributes.root, 0, 0, &x, &y, &child) ||
        trap.Failed()) {
        return false;
    }
    *where = Rect{x, y, attributes.width, attributes.height};
    return true;
}

NativeId FindByClassAndTitle(const char* className, const char* title,
                             const std::function<bool(Window)>& isOurs) {
    Display* display = Connect();
    // With neither name given, the first window below the root would match, so this counts as no
    // match.
    if (display == nullptr || (className == nullptr && title == nullptr)) return 0;
    ErrorTrap trap(display);  // windows may vanish while we look
    return Search(display, RootWindow(display, DefaultScreen(display)), className, title, isOurs,
                  0);
}

bool RaiseAndActivate(NativeId window, bool* viewable) {
    if (!CanNameWindow(window)) return false;
    Display* display = Connect();
    if (display == nullptr) return false;
    Window id = static_cast<Window>(window);
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, id, &attributes) || trap.Failed()) return false;
    XRaiseWindow(display, id);
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = id;
    activate.xclient.message_type = AtomsOf().netActiveWindow;
    activate.xclient.format = 32;
    activate.xclient.data.l[0] = 2;  // from a pager-like tool: always honoured
    activate.xclient.data.l[1] = CurrentTime;
    // The message goes to the root with the two substructure masks, because that is where a window
    // manager listens for such requests.
    XSendEvent(display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &activate);
    *viewable = attributes.map_state == IsViewable;
    // Focusing a window that is not viewable is a BadMatch error in X, so an unmapped one is only
    // raised and announced.
    if (*viewable) XSetInputFocus(display, id, RevertToParent, CurrentTime);
    return true;
}

}  // namespace glimmora::x11
