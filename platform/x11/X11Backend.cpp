// The back-end for real screens: X11 through Xlib, pages shown on every
// monitor, scaled by the server (XRender) where it can.
//
// Our windows are named by their X window ids, so a saver window found in
// another process and a preview parent given on the command line are plain X
// window ids too. Questions about windows that may be gone are asked inside
// an ErrorTrap and never end the program.
// Before any X header: X names event types with macros (Expose, KeyPress).
#include "platform/core/Backend.h"

namespace glimmora::x11 {
constexpr auto kExposeEvent = platform::InputEvent::Kind::Expose;
}  // namespace glimmora::x11

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include <string>
#include <strings.h>

#include "platform/api/WinUser.h"
#include "platform/core/Backend.h"
#include "platform/x11/Connection.h"
#include "platform/x11/Drawing.h"
#include "platform/x11/FullScreenSpan.h"
#include "platform/x11/HostWindow.h"
#include "platform/x11/KeyMap.h"
#include "platform/x11/MessageBox.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/Presenter.h"
#include "platform/x11/TextRaster.h"
#include "platform/x11/X11Backend.h"

namespace glimmora::x11 {

namespace {

using platform::EventSink;
using platform::InputEvent;
using platform::NativeId;
using platform::PageBuffer;
using platform::PageView;
using platform::Size;
using platform::TextLine;
using platform::WindowRequest;

// X window ids use 29 bits; anything larger names no window.
constexpr NativeId kLargestId = 0x1FFFFFFF;

struct OwnWindow {
    Window id = 0;
    Visual* visual = nullptr;
    int depth = 0;
    PixelFormat format;
    bool topLevel = false;
    bool coversScreen = false;  // a full-screen window: follows the screen's size
    bool wantsFocus = false;
    int width = 0, height = 0;
    GC gc = nullptr;
    std::unique_ptr<Presenter> presenter;
};

std::uint64_t MonotonicMicroseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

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
    if (XGetWindowProperty(display, window, atoms.netWmName, 0, 1024, False, atoms.utf8String,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    if (data) XFree(data);
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

class X11Backend final : public platform::Backend {
  public:
    // What the program takes for the screen's size. About a window: the
    // monitor that holds most of it, so a window filling its monitor counts
    // as full screen. With no window: the whole X screen, which a full-screen
    // window covers, with a copy of the page on each monitor.
    Size ScreenSize(NativeId window) override {
        Display* display = Connect();
        if (display == nullptr) return Size{0, 0};
        // A daemon's hack: the window it was given is the whole screen.
        Size hosted;
        if (host_.ScreenSize(&hosted)) return hosted;
        const MonitorWatch& watch = Watch(display);
        Rect where;
        if (window == 0 || !PlaceOnScreen(display, window, &where)) {
            return Size{watch.Screen().width, watch.Screen().height};
        }
        Rect monitor = MonitorHolding(watch.Monitors(), where);
        return Size{monitor.width, monitor.height};
    }

    NativeId OpenWindow(const WindowRequest& request) override {
        Display* display = Connect();
        if (display == nullptr) return 0;
        Watch(display);  // follows the monitors from now on
        auto own = std::make_unique<OwnWindow>();
        own->topLevel = request.parent == 0;
        own->width = std::max(request.width, 1);
        own->height = std::max(request.height, 1);
        bool made = own->topLevel ? OpenTopLevel(display, request, *own)
                                  : OpenChild(display, request, *own);
        if (!made) return 0;
        own->gc = XCreateGC(display, own->id, 0, nullptr);
        if (request.visible) XMapRaised(display, own->id);
        XFlush(display);
        NativeId id = own->id;
        windows_[id] = std::move(own);
        return id;
    }

    void CloseWindow(NativeId window) override {
        Display* display = Connected();
        auto found = windows_.find(window);
        if (display == nullptr || found == windows_.end()) return;
        std::unique_ptr<OwnWindow> own = std::move(found->second);
        windows_.erase(found);
        host_.Release(own->id);
        own->presenter.reset();
        ErrorTrap trap(display);  // its native side may be gone already
        XFreeGC(display, own->gc);
        XDestroyWindow(display, own->id);
    }

    void ShowCursor(NativeId window, bool visible) override {
        OwnWindow* own = Find(window);
        if (own == nullptr) return;
        Display* display = Connected();
        if (visible) {
            XUndefineCursor(display, own->id);
        } else {
            XDefineCursor(display, own->id, BlankCursor(display));
        }
        XFlush(display);
    }

    bool ForeignExists(NativeId window) override {
        Size ignored;
        return ForeignClientSize(window, &ignored);
    }

    bool ForeignClientSize(NativeId window, Size* size) override {
        if (window == 0 || window > kLargestId) return false;
        Display* display = Connect();
        if (display == nullptr) return false;
        ErrorTrap trap(display);
        XWindowAttributes attributes;
        Status status = XGetWindowAttributes(display, static_cast<Window>(window), &attributes);
        if (trap.Failed() || status == 0) return false;
        *size = Size{attributes.width, attributes.height};
        return true;
    }

    NativeId FindForeign(const char* className, const char* title) override {
        Display* display = Connect();
        if (display == nullptr) return 0;
        ErrorTrap trap(display);  // windows may vanish while we look
        return Search(display, RootWindow(display, DefaultScreen(display)), className, title, 0);
    }

    bool Raise(NativeId window) override {
        if (window == 0 || window > kLargestId) return false;
        Display* display = Connect();
        if (display == nullptr) return false;
        Window id = static_cast<Window>(window);
        ErrorTrap trap(display);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, id, &attributes) || trap.Failed()) return false;
        XRaiseWindow(display, id);
        // Ask a window manager, if there is one, to activate it.
        XEvent activate{};
        activate.xclient.type = ClientMessage;
        activate.xclient.window = id;
        activate.xclient.message_type = AtomsOf().netActiveWindow;
        activate.xclient.format = 32;
        activate.xclient.data.l[0] = 2;  // from a pager-like tool: always honoured
        activate.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, attributes.root, False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &activate);
        if (attributes.map_state == IsViewable) {
            XSetInputFocus(display, id, RevertToParent, CurrentTime);
        } else if (OwnWindow* own = Find(window)) {
            own->wantsFocus = true;  // given when it is mapped
        }
        return true;
    }

    DWORD Milliseconds() override { return static_cast<DWORD>(MonotonicMicroseconds() / 1000u); }

    void WaitEvents(DWORD timeout, EventSink& sink) override {
        // The program is about to wait or look for input: what this tick
        // drew goes to the screen now, once.
        for (auto& entry : windows_) {
            if (entry.second->presenter) entry.second->presenter->Flush();
        }
        Display* display = Connected();
        if (display == nullptr) {
            if (timeout != 0 && timeout != platform::kWaitForever) usleep(timeout * 1000u);
            return;
        }
        // A look without waiting takes what Xlib has read already and leaves
        // the socket alone: the program looks often, and what came meanwhile
        // is read at the latest when it waits, a few milliseconds later.
        bool delivered = TakeQueued(display, sink);
        if (!delivered && timeout != 0) {
            XFlush(display);
            pollfd watch{ConnectionNumber(display), POLLIN, 0};
            int limit = timeout == platform::kWaitForever ? -1 : static_cast<int>(timeout);
            if (poll(&watch, 1, limit) > 0) TakeArrived(display, sink);
        }
        if (monitors_ && monitors_->Refresh()) FollowNewLayout(display);
    }

    void Present(NativeId window, const PageView& page, const PALETTEENTRY* palette) override {
        OwnWindow* own = Find(window);
        if (own == nullptr) return;
        if (!own->presenter) {
            if (!Supported(own->format)) {
                WarnOnce("glimmora: the screen is not true colour; the picture is not shown\n");
                return;
            }
            own->presenter = std::make_unique<Presenter>(Connected(), own->id, own->visual,
                                                         own->depth, own->format);
            own->presenter->Layout(own->width, own->height, AreasOf(Connected(), *own));
        }
        own->presenter->Show(page, palette);
    }

    void WaitFrame() override {
        std::uint64_t period = FramePeriod();
        if (period == 0) return;  // a screen without frames: nothing to wait for
        std::uint64_t now = MonotonicMicroseconds();
        std::uint64_t next = (now / period + 1) * period;
        timespec until{static_cast<time_t>(next / 1000000u),
                       static_cast<long>(next % 1000000u) * 1000};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }

    void FillRect(NativeId window, const RECT& rect, COLORREF colour) override {
        OwnWindow* own = Find(window);
        if (own == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return;
        Display* display = Connected();
        XSetForeground(display, own->gc, PixelOf(own->format, colour));
        XFillRectangle(display, own->id, own->gc, rect.left, rect.top,
                       static_cast<unsigned>(rect.right - rect.left),
                       static_cast<unsigned>(rect.bottom - rect.top));
    }

    void DrawText(NativeId window, const TextLine& line) override {
        OwnWindow* own = Find(window);
        if (own == nullptr) return;
        TextMask mask = RasteriseLine(line.fontFace, line.fontHeight, line.text, line.length);
        DrawMask(Connected(), own->id, own->gc, mask, line.x, line.y,
                 PixelOf(own->format, line.textColour), PixelOf(own->format, line.backColour),
                 line.opaque);
    }

    void RasteriseText(const PageBuffer& page, const TextLine& line, BYTE ink,
                       BYTE paper) override {
        DrawIntoPage(page, line, ink, paper);
    }

    int MessageBox(NativeId owner, const char* text, const char* caption, UINT) override {
        Display* display = Connect();
        if (display == nullptr) {
            // No screen to show it on: the text goes where a developer sees it.
            std::string shown = text;
            for (char& c : shown) {
                if (c == '\r') c = '\n';
            }
            std::fprintf(stderr, "%s: %s\n", caption, shown.c_str());
            return IDOK;
        }
        Window ownerId = Find(owner) ? static_cast<Window>(owner) : 0;
        RunMessageBox(display, ownerId, text, caption);
        return IDOK;
    }

    void DebugOutput(const char* text) override {
        size_t length = std::strlen(text);
        std::fputs(text, stderr);
        if (length == 0 || text[length - 1] != '\n') std::fputc('\n', stderr);
    }

    [[noreturn]] void Exit(UINT code) override {
        // Requests still waiting (bringing another saver forward) must reach the server.
        if (Display* display = Connected()) XSync(display, False);
        std::fflush(nullptr);
        std::_Exit(static_cast<int>(code & 0xFF));
    }

  private:
    const MonitorWatch& Watch(Display* display) {
        if (!monitors_) monitors_ = std::make_unique<MonitorWatch>(display);
        return *monitors_;
    }

    // Where a window (ours or not) is on the screen; false when it is gone.
    static bool PlaceOnScreen(Display* display, NativeId window, Rect* where) {
        if (window == 0 || window > kLargestId) return false;
        ErrorTrap trap(display);
        XWindowAttributes attributes;
        Window child;
        int x = 0, y = 0;
        Window id = static_cast<Window>(window);
        if (!XGetWindowAttributes(display, id, &attributes) ||
            !XTranslateCoordinates(display, id, attributes.root, 0, 0, &x, &y, &child) ||
            trap.Failed()) {
            return false;
        }
        *where = Rect{x, y, attributes.width, attributes.height};
        return true;
    }

    // Where the copies of the page go in one of our windows.
    std::vector<Rect> AreasOf(Display* display, const OwnWindow& own) {
        if (host_.Holds(own.id)) return {Rect{0, 0, own.width, own.height}};
        Rect where;
        if (!PlaceOnScreen(display, own.id, &where)) return {Rect{0, 0, own.width, own.height}};
        return PictureAreas(where, Watch(display).Monitors());
    }

    // A monitor came, went, moved or changed size: full-screen windows take
    // the screen's new size, and every picture goes where the monitors are now.
    void FollowNewLayout(Display* display) {
        const Rect screen = Watch(display).Screen();
        for (auto& entry : windows_) {
            OwnWindow& own = *entry.second;
            if (own.coversScreen && (own.width != screen.width || own.height != screen.height)) {
                own.width = screen.width;
                own.height = screen.height;
                XMoveResizeWindow(display, own.id, 0, 0, static_cast<unsigned>(screen.width),
                                  static_cast<unsigned>(screen.height));
            }
            if (own.coversScreen) SpanAllMonitors(display, own.id);
            if (own.presenter) own.presenter->Layout(own.width, own.height, AreasOf(display, own));
        }
    }

    OwnWindow* Find(NativeId window) {
        auto found = windows_.find(window);
        return found == windows_.end() ? nullptr : found->second.get();
    }

    static void WarnOnce(const char* text) {
        static bool told = false;
        if (!told) std::fputs(text, stderr);
        told = true;
    }

    static void SetCommonProperties(Display* display, Window window, const WindowRequest& request) {
        const Atoms& atoms = AtomsOf();
        XStoreName(display, window, request.title);
        XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(request.title),
                        static_cast<int>(std::strlen(request.title)));
        XClassHint classHint{const_cast<char*>("glimmora"), const_cast<char*>(request.className)};
        XSetClassHint(display, window, &classHint);
        long pid = static_cast<long>(getpid());
        XChangeProperty(display, window, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
    }

    bool OpenTopLevel(Display* display, const WindowRequest& request, OwnWindow& own) {
        const Atoms& atoms = AtomsOf();
        int screen = DefaultScreen(display);
        Window root = RootWindow(display, screen);
        own.visual = DefaultVisual(display, screen);
        own.depth = DefaultDepth(display, screen);
        Colormap colormap = DefaultColormap(display, screen);
        own.format = FormatOf(display, own.visual, own.depth);
        if (!Supported(own.format)) {
            // Look for a true-colour visual beside a palettised default.
            XVisualInfo info;
            for (int depth : {24, 16}) {
                if (XMatchVisualInfo(display, screen, depth, TrueColor, &info)) {
                    own.visual = info.visual;
                    own.depth = info.depth;
                    own.format = FormatOf(display, own.visual, own.depth);
                    colormap = XCreateColormap(display, root, own.visual, AllocNone);
                    break;
                }
            }
        }
        XSetWindowAttributes attributes{};
        attributes.background_pixel = PixelOf(own.format, 0);
        attributes.border_pixel = 0;
        attributes.colormap = colormap;
        attributes.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask | ExposureMask |
                                StructureNotifyMask | FocusChangeMask;
        own.id =
            XCreateWindow(display, root, request.x, request.y, static_cast<unsigned>(own.width),
                          static_cast<unsigned>(own.height), 0, own.depth, InputOutput, own.visual,
                          CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
        if (own.id == 0) return false;
        SetCommonProperties(display, own.id, request);
        XSizeHints* size = XAllocSizeHints();
        size->flags = USPosition | USSize;
        size->x = request.x;
        size->y = request.y;
        size->width = own.width;
        size->height = own.height;
        XSetWMNormalHints(display, own.id, size);
        XFree(size);
        Atom protocols[] = {atoms.wmDeleteWindow};
        XSetWMProtocols(display, own.id, protocols, 1);

        int screenWidth = DisplayWidth(display, screen);
        int screenHeight = DisplayHeight(display, screen);
        bool fullScreen = request.x <= 0 && request.y <= 0 &&
                          request.x + own.width >= screenWidth &&
                          request.y + own.height >= screenHeight;
        Atom states[2];
        int count = 0;
        if (fullScreen) states[count++] = atoms.netWmStateFullscreen;
        if (request.topmost) states[count++] = atoms.netWmStateAbove;
        if (count > 0) {
            XChangeProperty(display, own.id, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(states), count);
        }
        own.coversScreen = fullScreen;
        if (fullScreen) {
            // No frame: flags = decorations given, decorations = none.
            long hints[5] = {2, 0, 0, 0, 0};
            XChangeProperty(display, own.id, atoms.motifWmHints, atoms.motifWmHints, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
            own.wantsFocus = true;
        }
        return true;
    }

    bool OpenChild(Display* display, const WindowRequest& request, OwnWindow& own) {
        if (request.parent > kLargestId) return false;
        Window parent = static_cast<Window>(request.parent);
        ErrorTrap trap(display);
        XWindowAttributes parentAttributes;
        if (!XGetWindowAttributes(display, parent, &parentAttributes) || trap.Failed())
            return false;
        own.visual = parentAttributes.visual;
        own.depth = parentAttributes.depth;
        own.format = FormatOf(display, own.visual, own.depth);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = PixelOf(own.format, 0);
        attributes.event_mask =
            KeyPressMask | ButtonPressMask | PointerMotionMask | ExposureMask | StructureNotifyMask;
        own.id =
            XCreateWindow(display, parent, request.x, request.y, static_cast<unsigned>(own.width),
                          static_cast<unsigned>(own.height), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWBackPixel | CWEventMask, &attributes);
        if (trap.Failed()) return false;  // the parent went away meanwhile
        SetCommonProperties(display, own.id, request);
        host_.Adopt(display, parent, own.id, own.width, own.height);
        return !trap.Failed();
    }

    Cursor BlankCursor(Display* display) {
        if (blankCursor_ == 0) {
            char none = 0;
            Window root = DefaultRootWindow(display);
            Pixmap empty = XCreateBitmapFromData(display, root, &none, 1, 1);
            XColor black{};
            blankCursor_ = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
            XFreePixmap(display, empty);
        }
        return blankCursor_;
    }

    NativeId Search(Display* display, Window window, const char* className, const char* title,
                    int depth) {
        if (depth > 0 && windows_.find(window) == windows_.end()) {
            XClassHint hint{nullptr, nullptr};
            bool classMatches = className == nullptr;
            if (!classMatches && XGetClassHint(display, window, &hint)) {
                classMatches = SameText(hint.res_class, className);
            }
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
            if (classMatches &&
                (title == nullptr || SameText(TitleOf(display, window).c_str(), title))) {
                if (className != nullptr || title != nullptr) return window;
            }
        }
        // Top-level windows sit at most a few frames deep below the root.
        if (depth >= 4) return 0;
        Window root, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
        NativeId found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = Search(display, children[i], className, title, depth + 1);
        }
        if (children) XFree(children);
        return found;
    }

    std::uint64_t FramePeriod() {
        if (framePeriod_ >= 0) return static_cast<std::uint64_t>(framePeriod_);
        framePeriod_ = 0;
        Display* display = Connected();
        if (display == nullptr) return 0;
        int eventBase, errorBase;
        if (!XRRQueryExtension(display, &eventBase, &errorBase)) return 0;
        int major = 0, minor = 0;
        if (!XRRQueryVersion(display, &major, &minor) || (major == 1 && minor < 3)) return 0;
        XRRScreenResources* resources =
            XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        if (resources == nullptr) return 0;
        // The refresh of the first lit monitor; none for a virtual frame buffer.
        for (int c = 0; c < resources->ncrtc && framePeriod_ == 0; ++c) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
            if (crtc == nullptr) continue;
            for (int m = 0; m < resources->nmode; ++m) {
                const XRRModeInfo& mode = resources->modes[m];
                if (mode.id != crtc->mode || mode.dotClock == 0 || mode.hTotal == 0 ||
                    mode.vTotal == 0) {
                    continue;
                }
                double rate = static_cast<double>(mode.dotClock) /
                              (static_cast<double>(mode.hTotal) * mode.vTotal);
                if (rate >= 20 && rate <= 500) framePeriod_ = static_cast<long long>(1e6 / rate);
            }
            XRRFreeCrtcInfo(crtc);
        }
        XRRFreeScreenResources(resources);
        return static_cast<std::uint64_t>(framePeriod_);
    }

    // Hands the events Xlib holds to the core; true when one was for it.
    bool TakeQueued(Display* display, EventSink& sink) {
        bool delivered = false;
        while (XEventsQueued(display, QueuedAlready) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            delivered |= Translate(display, event, sink);
        }
        return delivered;
    }

    // The same after reading what the server has sent.
    bool TakeArrived(Display* display, EventSink& sink) {
        bool delivered = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            delivered |= Translate(display, event, sink);
        }
        return delivered;
    }

    bool Translate(Display* display, XEvent& event, EventSink& sink) {
        if (monitors_ && monitors_->Take(event)) return false;
        NativeId id = event.xany.window;
        if (event.type == DestroyNotify) id = event.xdestroywindow.window;
        if (host_.Follow(display, event)) return false;
        OwnWindow* own = Find(id);
        if (own == nullptr) return false;
        InputEvent input{};
        input.window = id;
        switch (event.type) {
            case KeyPress: {
                KeySym symbol = XLookupKeysym(&event.xkey, 0);
                input.kind = InputEvent::Kind::KeyDown;
                input.key = VirtualKeyOf(symbol);
                if (input.key == 0) input.key = 0xFF;  // a key without a code of its own
                input.alt = IsSystemKey(symbol, event.xkey.state);
                break;
            }
            case ButtonPress: {
                // Buttons 1, 2, 3 are left, middle, right; 4 to 7 turn the wheel.
                static const int kButtons[] = {-1, 0, 2, 1};
                unsigned button = event.xbutton.button;
                if (button < 1 || button > 3) return false;
                input.kind = InputEvent::Kind::ButtonDown;
                input.button = kButtons[button];
                input.x = event.xbutton.x;
                input.y = event.xbutton.y;
                break;
            }
            case MotionNotify:
                // Only where the pointer is now matters.
                while (XCheckTypedWindowEvent(display, own->id, MotionNotify, &event)) {
                }
                input.kind = InputEvent::Kind::MouseMove;
                input.x = event.xmotion.x;
                input.y = event.xmotion.y;
                break;
            case FocusOut:
                if (!LostToAnotherProgram(display, event.xfocus)) return false;
                input.kind = InputEvent::Kind::FocusLost;
                break;
            case Expose:
                if (event.xexpose.count != 0) return false;
                input.kind = kExposeEvent;
                break;
            case ClientMessage:
                if (event.xclient.message_type != AtomsOf().wmProtocols ||
                    static_cast<Atom>(event.xclient.data.l[0]) != AtomsOf().wmDeleteWindow) {
                    return false;
                }
                input.kind = InputEvent::Kind::CloseRequest;
                break;
            case DestroyNotify:
                // Gone without our asking: for a preview, its parent went.
                if (own->presenter) own->presenter.reset();
                input.kind = InputEvent::Kind::Destroyed;
                break;
            case ConfigureNotify:
                own->width = event.xconfigure.width;
                own->height = event.xconfigure.height;
                if (own->presenter) {
                    own->presenter->Layout(own->width, own->height, AreasOf(display, *own));
                }
                return false;
            case MapNotify:
                if (own->coversScreen) SpanAllMonitors(display, own->id);
                if (own->wantsFocus) {
                    own->wantsFocus = false;
                    ErrorTrap trap(display);  // a window manager may have other plans
                    XSetInputFocus(display, own->id, RevertToParent, CurrentTime);
                }
                return false;
            default:
                return false;
        }
        sink.Deliver(input);
        return true;
    }

    // The focus left for a window of another program (or for none at all),
    // not for a window inside ours or another window of this program.
    bool LostToAnotherProgram(Display* display, const XFocusChangeEvent& focus) {
        if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return false;
        if (focus.detail == NotifyInferior || focus.detail == NotifyPointer) return false;
        Window now = 0;
        int revert = 0;
        XGetInputFocus(display, &now, &revert);
        if (now != None && now != PointerRoot) {
            if (windows_.count(now)) return false;
            if (OwnedByUs(display, now)) return false;
        }
        return true;
    }

    static bool OwnedByUs(Display* display, Window window) {
        ErrorTrap trap(display);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        bool ours = false;
        if (XGetWindowProperty(display, window, AtomsOf().netWmPid, 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32) {
            ours = *reinterpret_cast<long*>(data) == static_cast<long>(getpid());
        }
        if (data) XFree(data);
        return ours;
    }

    std::map<NativeId, std::unique_ptr<OwnWindow>> windows_;
    std::unique_ptr<MonitorWatch> monitors_;
    HostWindow host_;
    Cursor blankCursor_ = 0;
    long long framePeriod_ = -1;
};

}  // namespace

}  // namespace glimmora::x11

namespace glimmora::x11 {

platform::Backend& TheX11Backend() {
    static X11Backend backend;
    return backend;
}

}  // namespace glimmora::x11
