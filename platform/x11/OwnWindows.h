// The program's own X windows: a top-level window (the full-screen saver,
// the about box) or a child inside another program's window (the preview),
// what is drawn into them, and their pictures kept where the monitors are.
//
// Our windows are named by their X window ids, the same numbers the core
// uses as window handles.
#pragma once

#include "platform/x11/XHeaders.h"

#include <map>
#include <memory>

#include "platform/linux_desktop/PixelConversion.h"
#include "platform/x11/Presenter.h"
#include "platform/x11/Screen.h"
#include "platform/x11/WindowsAbove.h"

namespace glimmora::x11 {

struct OwnWindow {
    Window id = 0;
    Visual* visual = nullptr;
    int depth = 0;
    linux_desktop::PixelFormat format;
    bool topLevel = false;      // a child of the root (the saver, the about box)
    bool coversScreen = false;  // a full-screen window: follows the screen's size
    bool wantsFocus = false;    // takes the keyboard focus once it is mapped
    bool obscured = false;      // other windows cover all of it, as X reports it
    int width = 0, height = 0;
    GC gc = nullptr;
    std::unique_ptr<Presenter> presenter;  // made at the first page shown
};

class OwnWindows {
  public:
    explicit OwnWindows(Screen& screen) : screen_(screen) {}
    OwnWindows(const OwnWindows&) = delete;
    OwnWindows& operator=(const OwnWindows&) = delete;

    // --- Opening and closing; 0 when the window could not be opened (no
    // server, a parent that is gone).
    platform::NativeId Open(const platform::WindowRequest& request);
    // Also for a window whose native side is gone already.
    void Close(platform::NativeId window);
    void ShowCursor(platform::NativeId window, bool visible);

    // Ours, or null.
    OwnWindow* Find(platform::NativeId window);
    bool Holds(platform::NativeId window) const { return windows_.count(window) != 0; }
    // Some window of ours is not fully covered by others (true with none):
    // not reported fully obscured, and for a top-level window, not covered
    // by the windows stacked above it (what tells under a compositor).
    bool AnyUncovered();
    // The full-screen saver's window, or 0: what a box without an owner must
    // show above, or the user sees only a black screen that ignores the mouse.
    Window FullScreenWindow() const;

    // --- Pixels.
    void Present(platform::NativeId window, const platform::PageView& page,
                 const PALETTEENTRY* palette);
    // Sends what the last Present of each window made, once: called when the
    // program is about to wait, so each tick reaches the screen once.
    void SendPictures();
    void FillRect(platform::NativeId window, const RECT& rect, COLORREF colour);
    void DrawText(platform::NativeId window, const platform::TextLine& line);

    // --- What the server tells about a window of ours, or about the
    // windows that may be stacked above ours (every event is shown here).
    void Note(const XEvent& event) { above_.Note(event); }
    void Resized(OwnWindow& own, int width, int height);
    void Mapped(OwnWindow& own);
    // Gone without our asking (for a preview: its parent went).
    void Destroyed(OwnWindow& own);
    // Raised while not on the screen: takes the focus when it is mapped.
    void FocusWhenMapped(platform::NativeId window);
    // The monitors changed: full-screen windows take the screen's new size,
    // and every picture goes where the monitors are now.
    void FollowScreen();

  private:
    bool OpenTopLevel(Display* display, const platform::WindowRequest& request, OwnWindow& own);
    bool OpenChild(Display* display, const platform::WindowRequest& request, OwnWindow& own);
    // The one place a window's picture learns where its copies go.
    void LayOut(OwnWindow& own);
    Cursor BlankCursor(Display* display);

    Screen& screen_;
    std::map<platform::NativeId, std::unique_ptr<OwnWindow>> windows_;
    WindowsAbove above_{screen_};
    Cursor blankCursor_ = 0;
};

}  // namespace glimmora::x11
