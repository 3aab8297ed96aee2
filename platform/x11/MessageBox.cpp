/*
 * Builds a fixed-size dialog straight from Xlib calls and runs its own event loop until the user
 * closes it. The text is split into lines and rasterised once; the sizes of those masks fix the
 * layout, and Draw repaints everything from them whenever it is needed. Properties and hints are
 * set before the window is mapped, so a window manager finds them when it takes the window over.
 * The loop takes only the box's own events, which leaves those of other windows queued for whoever
 * reads them later. Without a display the text is printed and the answer is the same.
 */
#include "platform/x11/MessageBox.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/api/WinUser.h"
#include "platform/x11/Connection.h"
#include "platform/x11/Drawing.h"

namespace glimmora::x11 {

using linux_desktop::PixelFormat;
using linux_desktop::RasteriseLine;
using linux_desktop::Supported;
using linux_desktop::TextMask;

namespace {

constexpr int kMargin = 16;
constexpr int kCellHeight = 16;
constexpr int kLineHeight = 20;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kMinimumWidth = 240;
constexpr std::uint32_t kFace = 0xECECEC;  // 0x00BBGGRR
constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kButtonFace = 0xF8F8F8;
constexpr std::uint32_t kButtonEdge = 0x707070;

// Starts with one line, so empty text still gives one empty line. "\r\n" counts as a single break
// and a final break adds an empty line: "a\r\nb\n" becomes "a", "b" and "".
std::vector<std::string> SplitLines(const char* text) {
    std::vector<std::string> lines(1);
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            if (*p == '\r' && p[1] == '\n') ++p;
            lines.emplace_back();
        } else {
            lines.back() += *p;
        }
    }
    return lines;
}

// What Draw needs to repaint at any time. It has no destructor that releases X resources:
// RunMessageBox creates the window and the GC and must free them itself.
struct Box {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    PixelFormat format;
    std::vector<TextMask> lines;
    TextMask ok;
    int width = 0, height = 0;
    int buttonX = 0, buttonY = 0;
    bool pressed = false;

    // The right and bottom edges are exclusive: with buttonX at 76, x from 76 to 163 is inside.
    bool InButton(int x, int y) const {
        return x >= buttonX && x < buttonX + kButtonWidth && y >= buttonY &&
               y < buttonY + kButtonHeight;
    }

    // Paints back to front: the face wipes the whole window, then come the text lines, the button
    // and its label. Foreground and line settings stay in the GC, so each fill sets its own colour
    // first.
    void Draw() {
        unsigned long face = PixelOf(format, kFace);
        unsigned long ink = PixelOf(format, kInk);
        XSetForeground(display, gc, face);
        XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
        int y = kMargin;
        for (const TextMask& line : lines) {
            DrawMask(display, window, gc, line, kMargin, y, ink, face, false);
            y += kLineHeight;
        }
        // While pressed, the button takes the colour of the window's face. The label is drawn
        // against this same colour so that its background blends in.
        unsigned long buttonFace = PixelOf(format, pressed ? kFace : kButtonFace);
        XSetForeground(display, gc, buttonFace);
        XFillRectangle(display, window, gc, buttonX, buttonY, kButtonWidth, kButtonHeight);
        XSetForeground(display, gc, PixelOf(format, kButtonEdge));
        XSetLineAttributes(display, gc, 2, LineSolid, CapButt, JoinMiter);
        XDrawRectangle(display, window, gc, buttonX + 1, buttonY + 1, kButtonWidth - 2,
                       kButtonHeight - 2);
        DrawMask(display, window, gc, ok, buttonX + (kButtonWidth - ok.width) / 2,
                 buttonY + (kButtonHeight - ok.height) / 2, ink, buttonFace, false);
    }
};

// Xlib calls this while it scans its queue, so it must not call Xlib itself. Events it turns down
// stay queued in their order.
Bool ForWindow(Display*, XEvent* event, XPointer window) {
    return event->xany.window == *reinterpret_cast<Window*>(window) ? True : False;
}

void RunMessageBox(Display* display, Window owner, const char* text, const char* caption) {
    const Atoms& atoms = AtomsOf();
    int screen = DefaultScreen(display);
    Box box;
    box.display = display;
    box.format = FormatOf(display, DefaultVisual(display, screen), DefaultDepth(display, screen));
    if (!Supported(box.format)) box.format = PixelFormat{};  // drawn in guessed colours
    int textWidth = 0;
    for (const std::string& line : SplitLines(text)) {
        box.lines.push_back(
            RasteriseLine("", kCellHeight, line.c_str(), static_cast<int>(line.size())));
        textWidth = std::max(textWidth, box.lines.back().width);
    }
    box.ok = RasteriseLine("", kCellHeight, "OK", 2);
    box.width = std::max(kMinimumWidth, textWidth + 2 * kMargin);
    // Three lines of text give 16 + 60 + 16 + 28 + 16 = 136 pixels.
    box.height = kMargin + static_cast<int>(box.lines.size()) * kLineHeight + kMargin +
                 kButtonHeight + kMargin;
    box.buttonX = (box.width - kButtonWidth) / 2;
    box.buttonY = box.height - kMargin - kButtonHeight;

    // Centres the box; the limit of 0 keeps its top left corner visible when it is larger than the
    // screen.
    int x = std::max(0, (DisplayWidth(display, screen) - box.width) / 2);
    int y = std::max(0, (DisplayHeight(display, screen) - box.height) / 2);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = PixelOf(box.format, kFace);
    // Selected at creation, so the first MapNotify and Expose cannot be missed.
    // StructureNotifyMask also brings the DestroyNotify that ends the loop.
    attributes.event_mask =
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    box.window =
        XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(box.width),
                      static_cast<unsigned>(box.height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    box.gc = XCreateGC(display, box.window, 0, nullptr);

    XStoreName(display, box.window, caption);
    XChangeProperty(display, box.window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption),
                    static_cast<int>(std::strlen(caption)));
    XClassHint classHint{const_cast<char*>("glimmora"), const_cast<char*>("Glimmora")};
    XSetClassHint(display, box.window, &classHint);
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    // Equal limits ask for a window that cannot be resized. The layout is computed once and the
    // loop handles no size changes.
    size->min_width = size->max_width = box.width;
    size->min_height = size->max_height = box.height;
    XSetWMNormalHints(display, box.window, size);
    XFree(size);
    Atom dialog = atoms.netWmWindowTypeDialog;
    XChangeProperty(display, box.window, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    // Xlib takes properties of format 32 as an array of long, even where long has 64 bits, so the
    // pid is widened first.
    long pid = static_cast<long>(getpid());
    XChangeProperty(display, box.window, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    Atom protocols[] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, box.window, protocols, 1);
    if (owner != 0) {
        // Transient for its owner and kept above: a window manager then
        // stacks it over the owner, even over a full-screen one that is
        // itself kept above the rest.
        ErrorTrap trap(display);
        XSetTransientForHint(display, box.window, owner);
        // A window manager reads this property when the window is mapped, so it must be set before
        // XMapRaised.
        Atom above = atoms.netWmStateAbove;
        XChangeProperty(display, box.window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&above), 1);
    }
    XMapRaised(display, box.window);

    bool open = true;
    while (open) {
        XEvent event;
        // Sends the buffered requests, the mapping included, and blocks until the box has an
        // event.
        XIfEvent(display, &event, ForWindow, reinterpret_cast<XPointer>(&box.window));
        switch (event.type) {
            case Expose:
                // The count tells how many more Expose events follow. Draw repaints the whole
                // window, so once at the last one is enough.
                if (event.xexpose.count == 0) box.Draw();
                break;
            case MapNotify: {
                ErrorTrap trap(display);  // a window manager may have other plans
                // Only a viewable window can take the focus, hence the wait for MapNotify.
                XSetInputFocus(display, box.window, RevertToParent, CurrentTime);
                break;
            }
            case KeyPress: {
                // Index 0 is the key without modifiers, so holding Shift makes no difference.
                KeySym symbol = XLookupKeysym(&event.xkey, 0);
                if (symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_space ||
                    symbol == XK_Escape) {
                    open = false;
                }
                break;
            }
            case ButtonPress:
                if (event.xbutton.button == Button1 &&
                    box.InButton(event.xbutton.x, event.xbutton.y)) {
                    box.pressed = true;
                    box.Draw();
                }
                break;
            case ButtonRelease:
                // A click needs both press and release on the button. The server's automatic grab
                // delivers the release even outside the window, so dragging off and letting go
                // cancels the click and repaints the button as raised.
                if (event.xbutton.button == Button1 && box.pressed) {
                    box.pressed = false;
                    if (box.InButton(event.xbutton.x, event.xbutton.y)) {
                        open = false;
                    } else {
                        box.Draw();
                    }
                }
                break;
            case ClientMessage:
                // The first data word names the window manager protocol being invoked.
                if (static_cast<Atom>(event.xclient.data.l[0]) == atoms.wmDeleteWindow)
                    open = false;
                break;
            case DestroyNotify:
                open = false;
                // The window is already gone, and the zero keeps the cleanup from focusing the
                // owner or destroying it a second time.
                box.window = 0;
                break;
            default:
                break;
        }
    }
    // The GC is a separate resource that outlives its window, so it is freed in either case.
    XFreeGC(display, box.gc);
    if (box.window != 0) {
        ErrorTrap trap(display);
        // The focus goes back to the owner, not to the root (the box's
        // parent): a full-screen saver would take that for the user leaving.
        if (owner != 0) XSetInputFocus(display, owner, RevertToParent, CurrentTime);
        XDestroyWindow(display, box.window);
    }
}

}  // namespace

int ShowMessageBox(Window owner, const char* text, const char* caption) {
    Display* display = Connect();
    if (display != nullptr) {
        RunMessageBox(display, owner, text, caption);
        return IDOK;
    }
    // No screen to show it on.
    std::string shown = text;
    // A terminal would go back to the start of the line at a carriage return and write over the
    // text.
    for (char& c : shown) {
        if (c == '\r') c = '\n';
    }
    std::fprintf(stderr, "%s: %s\n", caption, shown.c_str());
    return IDOK;
}

}  // namespace glimmora::x11
