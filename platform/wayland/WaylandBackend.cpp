// The back-end for Wayland sessions. The saver's one window is a cover on
// every output (Cover.h); the page reaches them all from one buffer a tick;
// input comes from the seats (Seat.cpp, Keyboard.cpp). What Wayland does not
// have is answered as the program needs it: no other program's windows (a
// running saver is found by its lock, InstanceLock.h), no dialogs (message
// boxes go to standard error), no previews (those are X11's).
#include "platform/wayland/WaylandBackend.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/api/WinUser.h"
#include "platform/linux_desktop/Clock.h"
#include "platform/linux_desktop/TextRaster.h"
#include "platform/wayland/Cover.h"
#include "platform/wayland/InstanceLock.h"
#include "platform/wayland/PageBufferCount.h"
#include "platform/wayland/PageConversion.h"
#include "platform/wayland/Seat.h"
#include "platform/wayland/Session.h"

namespace glimmora::wayland {

namespace {

using platform::EventSink;
using platform::InputEvent;
using platform::NativeId;
using platform::PageBuffer;
using platform::PageView;
using platform::Size;
using platform::TextLine;
using platform::WindowRequest;

// The saver's window, and a saver of another process found by its lock.
constexpr NativeId kSaverWindow = 0x00010000;
constexpr NativeId kOtherSaver = 0x00020000;
// An output whose frame callback has not come this long after a picture
// (milliseconds) is taken for switched off or hidden: no picture is made for it.
constexpr std::uint32_t kFramePatience = 100;
// Without an output that says otherwise, frames come at 60 Hz.
constexpr std::uint64_t kDefaultFramePeriod = 16667;

// The clock and the frame-grid sleep are the Linux back-ends' own
// (platform/linux_desktop/Clock.h), the same as on X11.
using linux_desktop::MonotonicMicroseconds;
using linux_desktop::SleepUntilNextFrame;

class WaylandBackend final : public platform::Backend {
  public:
    Session& TheSession() { return session_; }

    // The layout's bounding box: what a full-screen window covers. Each
    // output shows the page in its own place, so the number matters only to
    // the program's question whether its window fills the screen.
    Size ScreenSize(NativeId) override {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (auto& output : session_.outputs) {
            const Rect& area = output->logical;
            if (!output->described || area.Empty()) continue;
            left = std::min(left, area.x);
            top = std::min(top, area.y);
            right = std::max(right, area.x + area.width);
            bottom = std::max(bottom, area.y + area.height);
        }
        if (left > right) return Size{session_.pageWidth, session_.pageHeight};
        return Size{right - left, bottom - top};
    }

    NativeId OpenWindow(const WindowRequest& request) override {
        // A preview's parent is an X window: not here.
        if (request.parent != 0 || session_.window != 0) return 0;
        if (session_.display == nullptr || session_.lost) return 0;
        if (session_.compositor == nullptr || session_.shm == nullptr) return 0;
        if (session_.layerShell == nullptr && session_.windowManager == nullptr) return 0;
        Lock(request.className);  // a second start finds this one by it
        session_.window = kSaverWindow;
        session_.title = request.title ? request.title : "";
        CoverEveryOutput(session_);
        SendRequests(session_);
        return kSaverWindow;
    }

    void CloseWindow(NativeId window) override {
        if (window == 0 || window != session_.window) return;
        for (auto& output : session_.outputs) output->cover.reset();
        session_.window = 0;
        session_.events.clear();
        pending_ = false;
        staged_ = nullptr;
        SendRequests(session_);
    }

    void ShowCursor(NativeId window, bool visible) override {
        if (window == 0 || window != session_.window) return;
        session_.cursorHidden = !visible;
        ApplyCursor(session_);
        SendRequests(session_);
    }

    bool ForeignExists(NativeId window) override { return window == kOtherSaver && otherSaver_; }

    bool ForeignClientSize(NativeId window, Size* size) override {
        if (!ForeignExists(window)) return false;
        *size = ScreenSize(0);
        return true;
    }

    // Wayland lists no other program's windows. The one window of another
    // process the program asks about is a running saver, which holds the
    // lock of its window class; asking takes the lock when it is free, so of
    // two savers started at once exactly one runs.
    NativeId FindForeign(const char* className, const char* /*title*/) override {
        if (className == nullptr) return 0;
        if (Lock(className) != InstanceLock::Result::HeldByOther) return 0;
        otherSaver_ = true;
        return kOtherSaver;
    }

    // Our covers are above everything already, and so is another saver's.
    bool Raise(NativeId window) override {
        return (window != 0 && window == session_.window) || ForeignExists(window);
    }

    DWORD Milliseconds() override { return static_cast<DWORD>(MonotonicMicroseconds() / 1000u); }

    void WaitEvents(DWORD timeout, EventSink& sink) override {
        ShowPending();
        if (timeout == 0) {
            // A look without waiting takes what was read already and leaves
            // the socket alone: the program looks often, and what came
            // meanwhile is read at the latest when it waits, soon after.
            HandleRead(session_);
            ShowPending();
            Deliver(sink);
            return;
        }
        const bool forever = timeout == platform::kWaitForever;
        const bool seen = AnythingSeen();
        const std::uint64_t deadline = MonotonicMicroseconds() + std::uint64_t{timeout} * 1000u;
        for (;;) {
            int wait = -1;
            if (!forever) {
                const std::uint64_t now = MonotonicMicroseconds();
                wait = now >= deadline ? 0 : static_cast<int>((deadline - now + 999) / 1000);
            }
            if (session_.display == nullptr || session_.lost) {
                // Nothing more will come from the compositor.
                if (!Deliver(sink) && wait != 0)
                    usleep(static_cast<useconds_t>(wait < 0 ? 1000000 : wait * 1000));
                return;
            }
            ReadOnce(session_, wait);
            ShowPending();
            // A frame callback that comes back ends a wait without limit: the
            // core lets its timer run again.
            if (Deliver(sink) || wait == 0 || AnythingSeen() != seen) return;
        }
    }

    // Seen while some cover shows pictures. An output switched off or under
    // a lock screen stops answering frame callbacks; when no output answers,
    // the core stops ticking and the program sleeps in poll() until one does
    // (or input comes).
    bool AnythingSeen() override {
        return session_.window == 0 || session_.lost || AnyCoverShowing();
    }

    // Makes the page ready for the outputs, only when some output shows
    // pictures. Where the compositor scales, the page goes through its
    // colours at once into a free shared buffer, shown to every output that
    // can take it when the program next waits (a tick that presents twice
    // converts into the same buffer again). Where the program scales, the
    // page and its colours are copied, to be drawn for each output then.
    void Present(NativeId window, const PageView& page, const PALETTEENTRY* palette) override {
        if (window == 0 || window != session_.window || page.pixels == nullptr) return;
        if (page.width != session_.pageWidth || page.height != session_.pageHeight) {
            session_.pageWidth = page.width;
            session_.pageHeight = page.height;
            for (auto& output : session_.outputs) {
                if (output->cover) output->cover->Relayout();
            }
        }
        if (!AnyCoverShowing()) return;  // hidden or switched off: it costs nothing
        if (CompositorScales()) {
            StageConverted(page, palette);
            return;
        }
        const size_t width = static_cast<size_t>(page.width);
        copy_.resize(width * static_cast<size_t>(page.height));
        for (int y = 0; y < page.height; ++y) {
            std::memcpy(&copy_[width * static_cast<size_t>(y)],
                        page.pixels + static_cast<std::ptrdiff_t>(y) * page.pitch, width);
        }
        std::memcpy(palette_, palette, sizeof palette_);
        pending_ = true;
    }

    // Paced by the fastest output's refresh; a sleep, never a spin.
    void WaitFrame() override {
        std::uint64_t period = kDefaultFramePeriod;
        for (auto& output : session_.outputs) {
            const int milliHertz = output->refreshMilliHertz;
            if (milliHertz >= 20000 && milliHertz <= 500000) {
                period = std::min<std::uint64_t>(period,
                                                 1000000000u / static_cast<unsigned>(milliHertz));
            }
        }
        SleepUntilNextFrame(period);
    }

    // Window drawing is the preview's, which is X11's.
    void FillRect(NativeId, const RECT&, COLORREF) override {}
    void DrawText(NativeId, const TextLine&) override {}

    void RasteriseText(const PageBuffer& page, const TextLine& line, BYTE ink,
                       BYTE paper) override {
        linux_desktop::DrawIntoPage(page, line, ink, paper);  // needs fonts, not a display
    }

    // No dialogs on a Wayland session: the text goes where a person or the
    // idle daemon's log sees it.
    int MessageBox(NativeId, const char* text, const char* caption, UINT) override {
        std::string shown = text;
        for (char& c : shown) {
            if (c == '\r') c = '\n';
        }
        std::fprintf(stderr, "%s: %s\n", caption, shown.c_str());
        return IDOK;
    }

    void DebugOutput(const char* text) override {
        size_t length = std::strlen(text);
        std::fputs(text, stderr);
        if (length == 0 || text[length - 1] != '\n') std::fputc('\n', stderr);
    }

    [[noreturn]] void Exit(UINT code) override {
        SendRequests(session_);
        std::fflush(nullptr);
        std::_Exit(static_cast<int>(code & 0xFF));
    }

  private:
    InstanceLock::Result Lock(const char* className) {
        const std::string path =
            LockPath(std::getenv("XDG_RUNTIME_DIR"), std::getenv("WAYLAND_DISPLAY"), className);
        std::unique_ptr<InstanceLock>& lock = locks_[path];
        if (!lock) lock = std::make_unique<InstanceLock>();
        return lock->Take(path);
    }

    // Some output shows pictures: it can take one now, or will soon (its
    // frame callback is due within a few frames).
    bool AnyCoverShowing() {
        const std::uint32_t now = Milliseconds();
        for (auto& output : session_.outputs) {
            if (output->cover && output->cover->Showing(now, kFramePatience)) return true;
        }
        return false;
    }

    bool AnyCoverReady() const {
        for (auto& output : session_.outputs) {
            if (output->cover && output->cover->Ready()) return true;
        }
        return false;
    }

    std::size_t CoverCount() const {
        return static_cast<std::size_t>(
            std::count_if(session_.outputs.begin(), session_.outputs.end(),
                          [](const auto& output) { return output->cover != nullptr; }));
    }

    bool CompositorScales() const {
        return session_.viewporter != nullptr && session_.subcompositor != nullptr;
    }

    void StageConverted(const PageView& page, const PALETTEENTRY* palette) {
        ShmBuffers& pages = session_.pages;
        const int wanted = PageBufferCount(CoverCount());
        if (!pages.Fits(page.width, page.height) || pages.Count() < wanted) {
            // Buffers the compositor still holds may go: it keeps what they
            // show, and their memory is never written again.
            staged_ = nullptr;
            if (!pages.Make(session_.shm, page.width, page.height, wanted)) {
                WarnOnce(
                    "glimmora: no memory to share with the compositor; the picture is not shown\n");
                return;
            }
        }
        if (staged_ == nullptr) staged_ = pages.Free();
        if (staged_ == nullptr) return;  // the compositor holds them all: not this tick
        ConvertPage(page, LookupOf(palette), staged_->pixels, pages.Stride());
        pending_ = true;
    }

    // The picture made by the last Present, to every output that can take it now.
    void ShowPending() {
        if (!pending_ || session_.lost || !AnyCoverReady()) return;
        if (CompositorScales()) {
            if (staged_ == nullptr) return;
            for (auto& output : session_.outputs) {
                if (output->cover && output->cover->Ready()) output->cover->Show(*staged_);
            }
            staged_->held = true;
            staged_ = nullptr;
        } else {
            const PixelLookup lookup = LookupOf(palette_);
            const PageView page{copy_.data(), session_.pageWidth, session_.pageWidth,
                                session_.pageHeight};
            for (auto& output : session_.outputs) {
                if (output->cover && output->cover->Ready()) {
                    output->cover->ShowScaled(page, lookup);
                }
            }
        }
        pending_ = false;
        SendRequests(session_);
    }

    // Hands the events that came to the core; true when there were any.
    bool Deliver(EventSink& sink) {
        if (session_.events.empty()) return false;
        // The core may close the window while taking them (which clears the list).
        std::vector<InputEvent> events;
        events.swap(session_.events);
        for (const InputEvent& event : events) sink.Deliver(event);
        return true;
    }

    static void WarnOnce(const char* text) {
        static bool told = false;
        if (!told) std::fputs(text, stderr);
        told = true;
    }

    Session session_;
    std::map<std::string, std::unique_ptr<InstanceLock>> locks_;
    bool otherSaver_ = false;
    bool pending_ = false;                  // a picture waits for the outputs
    ShmBuffers::Buffer* staged_ = nullptr;  // it, converted (the compositor scales)
    std::vector<BYTE> copy_;                // it, copied (the program scales)
    PALETTEENTRY palette_[256] = {};
};

WaylandBackend& Instance() {
    static WaylandBackend backend;
    return backend;
}

bool probed = false;

}  // namespace

Offer ProbeCompositor() {
    Session& session = Instance().TheSession();
    if (!probed) {
        probed = true;
        Connect(session);
    }
    if (session.unanswered) return Offer::NoAnswer;
    if (session.display == nullptr || session.compositor == nullptr || session.shm == nullptr) {
        return Offer::None;
    }
    if (session.layerShell != nullptr) return Offer::LayerShell;
    if (session.windowManager != nullptr) return Offer::WindowOnly;
    return Offer::None;
}

void ReleaseCompositor() {
    Disconnect(Instance().TheSession());
}

platform::Backend& TheWaylandBackend() {
    ProbeCompositor();
    return Instance();
}

}  // namespace glimmora::wayland
