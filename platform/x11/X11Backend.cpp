// The back-end for real screens: X11 through Xlib, the page shown on every
// monitor, scaled by the server (XRender) where it can.
//
// This class only hands each call to the part of the back-end that answers
// it, in the order of platform/core/Backend.h:
//   the screen         Screen.h: monitors, hosted mode, areas, frame period
//   our own windows    OwnWindows.h (their hints: WindowManagerHints.h)
//   others' windows    ForeignWindows.h
//   time and events    Clock.h, Events.h, MonitorPower.h, WindowsAbove.h (whether
//                      anything is seen)
//   pixels             OwnWindows.h (Presenter.h), TextRaster.h
//   dialogs            MessageBox.h
#include "platform/x11/XHeaders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux_desktop/Clock.h"
#include "platform/linux_desktop/TextRaster.h"
#include "platform/x11/Connection.h"
#include "platform/x11/Events.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/MessageBox.h"
#include "platform/x11/MonitorPower.h"
#include "platform/x11/OwnWindows.h"
#include "platform/x11/Screen.h"
#include "platform/x11/X11Backend.h"

namespace glimmora::x11 {

using linux_desktop::DrawIntoPage;
using linux_desktop::MonotonicMicroseconds;
using linux_desktop::SleepUntilNextFrame;

namespace {

using platform::NativeId;
using platform::Size;

class X11Backend final : public platform::Backend {
  public:
    // --- The screen.
    Size ScreenSize(NativeId window) override {
        Display* display = Connect();
        return display ? screen_.SizeSeenFrom(display, window) : Size{0, 0};
    }

    // --- Our own windows.
    NativeId OpenWindow(const platform::WindowRequest& request) override {
        return windows_.Open(request);
    }
    void CloseWindow(NativeId window) override { windows_.Close(window); }
    void ShowCursor(NativeId window, bool visible) override {
        windows_.ShowCursor(window, visible);
    }

    // --- Windows of other processes.
    bool ForeignExists(NativeId window) override {
        Size ignored;
        return ForeignClientSize(window, &ignored);
    }
    bool ForeignClientSize(NativeId window, Size* size) override {
        return x11::ForeignClientSize(window, size);
    }
    NativeId FindForeign(const char* className, const char* title) override {
        return FindByClassAndTitle(className, title,
                                   [this](Window window) { return windows_.Holds(window); });
    }
    bool Raise(NativeId window) override {
        bool viewable = false;
        if (!RaiseAndActivate(window, &viewable)) return false;
        if (!viewable) windows_.FocusWhenMapped(window);
        return true;
    }

    // --- Time and events.
    DWORD Milliseconds() override { return static_cast<DWORD>(MonotonicMicroseconds() / 1000u); }
    void WaitEvents(DWORD timeout, platform::EventSink& sink) override {
        // Monitors that come back on send nothing: a wait while they are
        // off ends in time to ask again.
        if (timeout == platform::kWaitForever && power_.Off(Connected())) {
            timeout = MonitorPower::kAskAgain;
        }
        events_.Wait(timeout, sink);
    }
    // Seen unless every window of ours is covered by others (a window
    // raised over it, a lock screen: as X reports it, or as the windows
    // stacked above it show, which is what tells under a compositing
    // manager) or the monitors are powered down.
    bool AnythingSeen() override {
        Display* display = Connected();
        if (display == nullptr) return true;
        return windows_.AnyUncovered() && !power_.Off(display);
    }

    // --- Pixels.
    void Present(NativeId window, const platform::PageView& page,
                 const PALETTEENTRY* palette) override {
        windows_.Present(window, page, palette);
    }
    void WaitFrame() override { SleepUntilNextFrame(screen_.FramePeriod()); }
    void FillRect(NativeId window, const RECT& rect, COLORREF colour) override {
        windows_.FillRect(window, rect, colour);
    }
    void DrawText(NativeId window, const platform::TextLine& line) override {
        windows_.DrawText(window, line);
    }
    void RasteriseText(const platform::PageBuffer& page, const platform::TextLine& line, BYTE ink,
                       BYTE paper) override {
        DrawIntoPage(page, line, ink, paper);
    }

    // --- Dialogs, diagnostics and the end of the process.
    // A box without an owner still belongs above the full-screen saver: it
    // would otherwise open beneath it, unseen.
    int MessageBox(NativeId owner, const char* text, const char* caption, UINT) override {
        const Window above =
            windows_.Holds(owner) ? static_cast<Window>(owner) : windows_.FullScreenWindow();
        return ShowMessageBox(above, text, caption);
    }
    void DebugOutput(const char* text) override {
        std::fputs(text, stderr);
        size_t length = std::strlen(text);
        if (length == 0 || text[length - 1] != '\n') std::fputc('\n', stderr);
    }
    [[noreturn]] void Exit(UINT code) override {
        // Requests still waiting (bringing another saver forward) must reach the server.
        if (Display* display = Connected()) XSync(display, False);
        std::fflush(nullptr);
        std::_Exit(static_cast<int>(code & 0xFF));
    }

  private:
    Screen screen_;
    MonitorPower power_;
    OwnWindows windows_{screen_};
    EventPump events_{screen_, windows_};
};

}  // namespace

platform::Backend& TheX11Backend() {
    static X11Backend backend;
    return backend;
}

}  // namespace glimmora::x11
