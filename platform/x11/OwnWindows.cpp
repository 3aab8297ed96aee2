/*
 * Opens, draws into and closes the program's X windows, with one record per window in a map keyed
 * by X id. Open registers a record only once its window and graphics context exist; later calls
 * look the id up and do nothing when it is unknown. A picture takes two steps: Present hands the
 * page to the window's presenter, SendPictures flushes it. Resized and FollowScreen both end in
 * LayOut, which gives the presenter its areas. A wish for the keyboard focus is only recorded at
 * first and carried out in Mapped.
 */
#include "platform/x11/OwnWindows.h"

#include <algorithm>
#include <cstdio>

#include "platform/linux_desktop/TextRaster.h"
#include "platform/x11/Connection.h"
#include "platform/x11/Drawing.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/WindowManagerHints.h"

namespace glimmora::x11 {

using linux_desktop::RasteriseLine;
using linux_desktop::Supported;
using linux_desktop::TextMask;

namespace {

// The flag belongs to the function, not to the text: after the first warning, a different text
// would be swallowed too.
void WarnOnce(const char* text) {
    static bool told = false;
    if (!told) std::fputs(text, stderr);
    told = true;
}

}  // namespace

platform::NativeId OwnWindows::Open(const platform::WindowRequest& request) {
    Display* display = Connect();
    if (display == nullptr) return 0;
    screen_.Watch(display);  // follows the monitors from now on
    auto own = std::make_unique<OwnWindow>();
    // X refuses a window of zero width or height, and a negative size would turn huge in the
    // unsigned casts further on.
    own->width = std::max(request.width, 1);
    own->height = std::max(request.height, 1);
    bool made = request.parent == 0 ? OpenTopLevel(display, request, *own)
                                    : OpenChild(display, request, *own);
    if (!made) return 0;
    own->topLevel = request.parent == 0;
    // Children are left out because AnyUncovered consults above_ for top-level windows alone.
    if (own->topLevel) above_.Watch(display);
    own->gc = XCreateGC(display, own->id, 0, nullptr);
    if (request.visible) XMapRaised(display, own->id);
    XFlush(display);
    platform::NativeId id = own->id;
    windows_[id] = std::move(own);
    return id;
}

bool OwnWindows::OpenTopLevel(Display* display, const platform::WindowRequest& request,
                              OwnWindow& own) {
    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    own.visual = DefaultVisual(display, screen);
    own.depth = DefaultDepth(display, screen);
    Colormap colormap = DefaultColormap(display, screen);
    own.format = FormatOf(display, own.visual, own.depth);
    if (!Supported(own.format)) {
        // Look for a true-colour visual beside a palettised default.
        XVisualInfo info;
        // Depth 24 is tried before 16 and the first match wins. With neither, the default visual
        // stays: the window still opens, but Present shows no picture in it.
        for (int depth : {24, 16}) {
            if (XMatchVisualInfo(display, screen, depth, TrueColor, &info)) {
                own.visual = info.visual;
                own.depth = info.depth;
                own.format = FormatOf(display, own.visual, own.depth);
                // A colormap must belong to the window's own visual, so the default one cannot
                // serve here; XCreateWindow would fail with BadMatch.
                colormap = XCreateColormap(display, root, own.visual, AllocNone);
                break;
            }
        }
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = PixelOf(own.format, 0);
    // Set although the border is 0 wide: the default copies the parent's border pixmap, which is a
    // BadMatch when the chosen depth differs from the root's.
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    // EnterWindowMask: the pointer found over the window again (a window
    // over it gone, a grab let go) tells where it is now.
    attributes.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask | ExposureMask |
                            StructureNotifyMask | FocusChangeMask | VisibilityChangeMask |
                            EnterWindowMask;
    own.id = XCreateWindow(display, root, request.x, request.y, static_cast<unsigned>(own.width),
                           static_cast<unsigned>(own.height), 0, own.depth, InputOutput, own.visual,
                           CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    if (own.id == 0) return false;
    NameWindow(display, own.id, request);
    // A window that covers the X screen is the full-screen saver: it follows
    // the screen's size and takes the keyboard at once.
    own.coversScreen = request.x <= 0 && request.y <= 0 &&
                       request.x + own.width >= DisplayWidth(display, screen) &&
                       request.y + own.height >= DisplayHeight(display, screen);
    // On a 1920x1080 screen, a request at -10,0 sized 1930x1080 counts as covering (-10 + 1930 =
    // 1920); one at 10,0 does not, however wide it is.
    own.wantsFocus = own.coversScreen;
    HintTopLevel(display, own.id, request, own.width, own.height, own.coversScreen);
    return true;
}

// The child takes its parent's visual and depth, so the recorded format must come from the parent,
// not from the screen's default. The parent belongs to another program and can vanish between any
// two requests, hence the error trap around all of them.
bool OwnWindows::OpenChild(Display* display, const platform::WindowRequest& request,
                           OwnWindow& own) {
    if (!CanNameWindow(request.parent)) return false;
    Window parent = static_cast<Window>(request.parent);
    ErrorTrap trap(display);
    XWindowAttributes parentAttributes;
    if (!XGetWindowAttributes(display, parent, &parentAttributes) || trap.Failed()) return false;
    own.visual = parentAttributes.visual;
    own.depth = parentAttributes.depth;
    own.format = FormatOf(display, own.visual, own.depth);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = PixelOf(own.format, 0);
    attributes.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask | ExposureMask |
                            StructureNotifyMask | VisibilityChangeMask;
    own.id = XCreateWindow(display, parent, request.x, request.y, static_cast<unsigned>(own.width),
                           static_cast<unsigned>(own.height), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // Xlib picks the id on the client's side, so a non-zero id does not prove that the window
    // exists; only the trap tells.
    if (trap.Failed()) return false;  // the parent went away meanwhile
    NameWindow(display, own.id, request);
    // Done before Open maps the window, as Adopt requires.
    screen_.Adopt(parent, own.id, own.width, own.height);
    return !trap.Failed();
}

void OwnWindows::Close(platform::NativeId window) {
    Display* display = Connected();
    auto found = windows_.find(window);
    if (display == nullptr || found == windows_.end()) return;
    // Taken out of the map but kept alive to the end of the function, since the id and the gc are
    // still needed below.
    std::unique_ptr<OwnWindow> own = std::move(found->second);
    windows_.erase(found);
    screen_.Release(own->id);
    // Reset by hand so that the presenter goes while its window still exists; left to the record's
    // destructor, it would go after XDestroyWindow.
    own->presenter.reset();
    ErrorTrap trap(display);  // its native side may be gone already
    XFreeGC(display, own->gc);
    XDestroyWindow(display, own->id);
}

void OwnWindows::ShowCursor(platform::NativeId window, bool visible) {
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

// Makes the cursor at first use and shares it among all windows. The single zero bit serves as
// both shape and mask, so no pixel is painted and the colour is irrelevant.
Cursor OwnWindows::BlankCursor(Display* display) {
    if (blankCursor_ == 0) {
        char none = 0;
        Pixmap empty = XCreateBitmapFromData(display, DefaultRootWindow(display), &none, 1, 1);
        XColor black{};
        blankCursor_ = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
        XFreePixmap(display, empty);
    }
    return blankCursor_;
}

// A child counts as covered by its obscured flag alone; a top-level window counts as covered if
// either test says so. One uncovered window is enough for true.
bool OwnWindows::AnyUncovered() {
    if (windows_.empty()) return true;
    return std::any_of(windows_.begin(), windows_.end(), [this](const auto& entry) {
        const OwnWindow& own = *entry.second;
        return !own.obscured && !(own.topLevel && above_.Cover(own.id));
    });
}

OwnWindow* OwnWindows::Find(platform::NativeId window) {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second.get();
}

Window OwnWindows::FullScreenWindow() const {
    for (const auto& [id, own] : windows_) {
        if (own->coversScreen) return own->id;
    }
    return 0;
}

void OwnWindows::Present(platform::NativeId window, const platform::PageView& page,
                         const PALETTEENTRY* palette) {
    OwnWindow* own = Find(window);
    if (own == nullptr) return;
    if (!own->presenter) {
        // Without a presenter the window is also skipped by SendPictures and LayOut, so an
        // unsupported format needs no check there.
        if (!Supported(own->format)) {
            WarnOnce("glimmora: the screen is not true colour; the picture is not shown\n");
            return;
        }
        own->presenter =
            std::make_unique<Presenter>(Connected(), own->id, own->visual, own->depth, own->format);
        // A new presenter knows no areas yet, so it is laid out before its first Show.
        LayOut(*own);
    }
    own->presenter->Show(page, palette);
}

void OwnWindows::SendPictures() {
    for (auto& entry : windows_) {
        if (entry.second->presenter) entry.second->presenter->Flush();
    }
}

void OwnWindows::FillRect(platform::NativeId window, const RECT& rect, COLORREF colour) {
    OwnWindow* own = Find(window);
    // Right and bottom are exclusive: left 10 and right 30 fill 20 pixels. Empty or inverted
    // rectangles stop here, as a width of -1 would become 4294967295 when cast.
    if (own == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return;
    Display* display = Connected();
    XSetForeground(display, own->gc, PixelOf(own->format, colour));
    XFillRectangle(display, own->id, own->gc, rect.left, rect.top,
                   static_cast<unsigned>(rect.right - rect.left),
                   static_cast<unsigned>(rect.bottom - rect.top));
}

void OwnWindows::DrawText(platform::NativeId window, const platform::TextLine& line) {
    OwnWindow* own = Find(window);
    if (own == nullptr) return;
    TextMask mask = RasteriseLine(line.fontFace, line.fontHeight, line.text, line.length);
    DrawMask(Connected(), own->id, own->gc, mask, line.x, line.y,
             PixelOf(own->format, line.textColour), PixelOf(own->format, line.backColour),
             line.opaque);
}

// The new size is stored first because LayOut reads it from the record.
void OwnWindows::Resized(OwnWindow& own, int width, int height) {
    own.width = width;
    own.height = height;
    above_.Changed();  // moved or resized: what covers it may differ
    LayOut(own);
}

void OwnWindows::Mapped(OwnWindow& own) {
    above_.Changed();
    if (own.coversScreen) screen_.SpanAllMonitors(own.id);
    if (own.wantsFocus) {
        // Cleared so that a later unmap and map does not take the focus again, unless
        // FocusWhenMapped asks for it. Focusing earlier than this would fail, since X refuses a
        // window that is not viewable.
        own.wantsFocus = false;
        Display* display = Connected();
        ErrorTrap trap(display);  // a window manager may have other plans
        XSetInputFocus(display, own.id, RevertToParent, CurrentTime);
    }
}

// The record stays in the map, so the id is still found until Close removes it.
void OwnWindows::Destroyed(OwnWindow& own) {
    own.presenter.reset();  // nothing left to draw into
}

void OwnWindows::FocusWhenMapped(platform::NativeId window) {
    if (OwnWindow* own = Find(window)) own->wantsFocus = true;
}

void OwnWindows::FollowScreen() {
    above_.Changed();  // the monitors that show our windows changed
    Display* display = Connected();
    const Rect screen = screen_.Whole();
    for (auto& entry : windows_) {
        OwnWindow& own = *entry.second;
        if (own.coversScreen) {
            if (own.width != screen.width || own.height != screen.height) {
                // Recorded at once, not when the server reports the resize, so that LayOut below
                // already works with the new size.
                own.width = screen.width;
                own.height = screen.height;
                XMoveResizeWindow(display, own.id, 0, 0, static_cast<unsigned>(screen.width),
                                  static_cast<unsigned>(screen.height));
            }
            screen_.SpanAllMonitors(own.id);
        }
        // Runs even when the size is unchanged: monitors can be rearranged within the same screen,
        // which moves the copies.
        LayOut(own);
    }
}

void OwnWindows::LayOut(OwnWindow& own) {
    if (!own.presenter) return;  // laid out when its first page is shown
    own.presenter->Layout(own.width, own.height, screen_.AreasOf(own.id, own.width, own.height));
}

}  // namespace glimmora::x11
