// The back-end: what the portable core needs from the system it runs on.
//
// The core (platform/core) owns every rule the program relies on: message
// order, window timers, WM_CREATE inside CreateWindowExA, DirectDraw result
// codes, page flipping, reference counts. A back-end only moves pixels and
// events: it opens and closes native windows, answers questions about windows
// of other processes, delivers input, shows a page through a palette, draws
// a line of text, shows a message box and reads the clock.
//
// Writing a new back-end (platform/headless is the template to copy):
//   1. Derive from Backend and implement every member below.
//   2. Offer your instance through a function of your back-end's own, and
//      let the executable's ChooseBackend() return it (the Linux program
//      picks among its back-ends at start: platform/linux/ChooseBackend.cpp).
//   3. Nothing else: no Win32 rules belong here.
//
// Window handles. Every window is named by a NativeId. The back-end issues the
// ids of the windows it opens for us, and the core uses them unchanged as
// HWND values, so an HWND of ours can be the native window id itself (an X11
// window id, say). A window of another process is named by its native id too
// (a preview parent given on the command line in decimal is one), which is
// why an id the core does not know is asked about with the Foreign* calls.
//
// Threads: everything is called on the program's one thread.
#pragma once

#include <cstdint>

#include "platform/PageView.h"
#include "platform/api/WinTypes.h"

namespace glimmora::platform {

using NativeId = std::uintptr_t;

// A wait without a time limit.
constexpr DWORD kWaitForever = 0xFFFFFFFF;

struct Size {
    int width;
    int height;
};

// A window the core wants on the screen.
struct WindowRequest {
    const char* className;
    const char* title;
    NativeId parent;          // 0: top level; otherwise open as a child inside this window
    int x, y, width, height;  // in the parent's client area, or on the screen
    bool topmost;             // above every other window (the full-screen saver)
    bool visible;
};

// Input and window events, in the back-end's terms; the core turns them into
// window messages.
struct InputEvent {
    enum class Kind {
        KeyDown,       // key: a virtual-key code; alt: with the Alt key held
        ButtonDown,    // button: 0 left, 1 right, 2 middle; x, y in client coordinates
        MouseMove,     // x, y in client coordinates
        FocusLost,     // the program lost the keyboard focus to another one
        Expose,        // part of the window must be drawn again
        CloseRequest,  // the user or the window manager asks the window to close
        Destroyed,     // the native window is gone (for a child: its parent went)
    };
    Kind kind;
    NativeId window;
    UINT key = 0;
    bool alt = false;
    int button = 0;
    int x = 0;
    int y = 0;
};

// Where the back-end hands its events; implemented by the core.
class EventSink {
  public:
    virtual void Deliver(const InputEvent& event) = 0;

  protected:
    ~EventSink() = default;
};

struct PageBuffer {
    BYTE* pixels;
    LONG pitch;
    int width;
    int height;
};

// One line of text as a device context draws it: the font selected into the
// context and its colours. The top-left corner of the text is at x, y.
struct TextLine {
    int x, y;
    const char* text;  // not zero-terminated; `length` bytes
    int length;
    int fontHeight;        // cell height in pixels; 0 for the default font
    const char* fontFace;  // "" for the default font
    bool fixedPitch;
    COLORREF textColour;
    COLORREF backColour;
    bool opaque;  // fill the text's cells with the background colour first
};

class Backend {
  public:
    // --- The screen.
    // The size of the screen as seen from `window` (ours or another
    // process's): where a screen is made of several monitors, the monitor
    // that holds the window, so a window that fills its monitor counts as
    // full screen. With no window (0), the whole screen a full-screen window
    // covers.
    virtual Size ScreenSize(NativeId window) = 0;

    // --- Our own windows. OpenWindow returns the new window's id, never 0
    // unless it failed. CloseWindow is also called for a window whose native
    // side is already gone.
    virtual NativeId OpenWindow(const WindowRequest& request) = 0;
    virtual void CloseWindow(NativeId window) = 0;
    // Hide (or show again) the mouse pointer while it is over our window.
    virtual void ShowCursor(NativeId window, bool visible) = 0;

    // --- Windows of other processes.
    virtual bool ForeignExists(NativeId window) = 0;
    // The size of its client area; false when there is no such window.
    virtual bool ForeignClientSize(NativeId window, Size* size) = 0;
    // A window of another process with this class and title, or 0.
    virtual NativeId FindForeign(const char* className, const char* title) = 0;
    // Bring a window (ours or not) to the front; false when it does not exist.
    virtual bool Raise(NativeId window) = 0;

    // --- Time and events.
    // Milliseconds from an arbitrary start, wrapping at 2^32.
    virtual DWORD Milliseconds() = 0;
    // Wait until an event arrives or `timeout` milliseconds have passed
    // (kWaitForever: no limit; 0: only take what is already there), and hand
    // every event that arrived to `sink`. May return early.
    virtual void WaitEvents(DWORD timeout, EventSink& sink) = 0;

    // Whether anything the program shows can be seen now. False while every
    // output is off or covered, or the window is fully obscured: the core
    // then lets its timers wait and blocks in WaitEvents until an event
    // comes, so a saver nobody sees costs no wake-ups. A back-end whose
    // answer turns true must return from a waiting WaitEvents then (or, if
    // it can only find out by asking, return every few seconds to ask).
    // A back-end that cannot tell keeps this default.
    virtual bool AnythingSeen() { return true; }

    // --- Pixels.
    // Show `page` through `palette` (256 entries) in `window`, scaled to fit.
    virtual void Present(NativeId window, const PageView& page, const PALETTEENTRY* palette) = 0;
    // Return at the start of the display's next frame; never spin.
    virtual void WaitFrame() = 0;
    // Fill a rectangle of a window's client area with a colour.
    virtual void FillRect(NativeId window, const RECT& rect, COLORREF colour) = 0;
    // Draw a line of text into a window's client area.
    virtual void DrawText(NativeId window, const TextLine& line) = 0;
    // Draw a line of text into an 8-bit page: glyph pixels get `ink`, and when
    // the line is opaque the rest of its cells get `paper`. Clip to the page.
    virtual void RasteriseText(const PageBuffer& page, const TextLine& line, BYTE ink,
                               BYTE paper) = 0;

    // --- Dialogs, diagnostics and the end of the process.
    // A modal box with the text and caption; returns the button pressed (IDOK).
    virtual int MessageBox(NativeId owner, const char* text, const char* caption, UINT type) = 0;
    virtual void DebugOutput(const char* text) = 0;
    // End the process now, without running static destructors.
    [[noreturn]] virtual void Exit(UINT code) = 0;

  protected:
    ~Backend() = default;
};

// The back-end every call of the core goes through: the one ChooseBackend()
// returned at the first call, for the rest of the process.
Backend& ActiveBackend();

// Picks the back-end, once, at the first platform call. Each executable
// links exactly one definition: the headless back-end's (tests and tools) or
// the Linux program's choice among its real back-ends.
Backend& ChooseBackend();

}  // namespace glimmora::platform
