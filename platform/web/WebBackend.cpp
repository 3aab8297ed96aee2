#include "platform/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/api/WinUser.h"
#include "platform/web/PageBridge.h"

namespace glimmora::web {

using platform::EventSink;
using platform::InputEvent;
using platform::NativeId;
using platform::Size;

namespace {

// While the program is busy (starting, a tick drawing rows for its whole
// budget), the browser still gets its turn this often, to show the canvas
// and take input: every task of the page's main thread stays far below the
// 50 ms a browser counts as a long task, on a phone four times slower too.
// The program looks at the clock once a row, so it yields between rows.
constexpr double kLongestBusyMilliseconds = 8;
// A wait without a timer returns this often, so the program looks again.
constexpr DWORD kLongestWaitMilliseconds = 250;
// How often a wait for nothing but messages looks again on the simulated clock.
constexpr DWORD kIdlePollMilliseconds = 10;
// The seeded clock runs ticks without a pause to catch up with the real one
// by at most this much; a longer stall of the browser (a busy machine, a
// long collection) is left out of the run's clock rather than made up in a
// burst that would jump the picture ahead.
constexpr double kLongestCatchUpMilliseconds = 90;

DWORD WallClockMilliseconds() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    return static_cast<DWORD>(duration_cast<milliseconds>(since).count());
}

}  // namespace

void WebBackend::Configure(ClockKind clock, std::uint32_t seed) {
    clockKind_ = clock;
    seed_ = seed;
    platform::SetCallObserver(clock == ClockKind::Real ? nullptr : &clock_);
}

void WebBackend::BeginRun(RunKind kind) {
    run_ = kind;
    next_ = kind;
    endedFromOutside_ = false;
    startNoted_ = false;
    queued_.clear();
    runStart_ = emscripten_get_now();
    stoppedMilliseconds_ = 0;
    // A run that starts hidden starts with its clock standing still.
    stoppedSince_ = runStart_;
    // A still page starts each run in the window on a complete picture.
    holdUntilReady_ = paused_ && kind == RunKind::InWindow;
    // Unseeded, the engine seeds itself with whatever the clock reads: the
    // time of day, so each run differs.
    if (clockKind_ == ClockKind::Real) seed_ = WallClockMilliseconds();
    clock_.Start(seed_);
    glimmora_page_cursor(1);
    // The page may have left full screen before this run began.
    if (kind == RunKind::FullScreen && !pageFullScreen_) EndRunFromOutside(RunKind::InWindow);
}

void WebBackend::EndRunFromOutside(RunKind next) {
    next_ = next;
    endedFromOutside_ = true;
    InputEvent gone{InputEvent::Kind::Destroyed, 0};
    queued_.push_back(gone);
}

void WebBackend::FullScreenChanged(bool on) {
    pageFullScreen_ = on;
    if (endedFromOutside_) return;  // already on its way out
    if (on && run_ == RunKind::InWindow) EndRunFromOutside(RunKind::FullScreen);
    if (!on && run_ == RunKind::FullScreen) EndRunFromOutside(RunKind::InWindow);
}

void WebBackend::Input(const InputEvent& event) {
    if (run_ == RunKind::FullScreen && pageFullScreen_ && !endedFromOutside_) {
        queued_.push_back(event);
    }
}

bool WebBackend::Deliver(EventSink& sink) {
    if (queued_.empty()) return false;
    std::vector<InputEvent> events;
    events.swap(queued_);
    bool any = false;
    for (InputEvent event : events) {
        if (windows_.empty()) {
            // The end of a run waits for its window; input has nowhere to go.
            if (event.kind == InputEvent::Kind::Destroyed) queued_.push_back(event);
            continue;
        }
        event.window = windows_.back();
        sink.Deliver(event);
        any = true;
    }
    return any;
}

void WebBackend::Show() {
    if (holdUntilReady_) {
        if (!pictureReady_ || !pictureReady_()) return;
        holdUntilReady_ = false;
    }
    presenter_.Flush();
}

void WebBackend::SetHidden(bool hidden) {
    const bool wasStopped = ClockStopped();
    pageHidden_ = hidden;
    ClockStopChanged(wasStopped, emscripten_get_now());
}

void WebBackend::ClockStopChanged(bool wasStopped, double now) {
    const bool stopped = ClockStopped();
    if (stopped && !wasStopped) stoppedSince_ = now;
    if (!stopped && wasStopped) stoppedMilliseconds_ += now - stoppedSince_;
}

bool WebBackend::ShouldSleep() const {
    if (!queued_.empty()) return false;  // the run's end or input goes first
    if (pageHidden_) return true;
    return paused_ && run_ == RunKind::InWindow && !holdUntilReady_;
}

void WebBackend::SleepWhileStill() {
    if (!ShouldSleep()) return;
    Show();
    bool wasStopped = ClockStopped();
    asleep_ = true;
    ClockStopChanged(wasStopped, emscripten_get_now());
    // The page wakes the wait whenever it is shown, played, or leaves or
    // enters full screen; each wake looks again.
    while (ShouldSleep()) Suspend(glimmora_page_sleep);
    wasStopped = ClockStopped();
    asleep_ = false;
    const double now = emscripten_get_now();
    ClockStopChanged(wasStopped, now);
    lastYield_ = now;
}

double WebBackend::RunMilliseconds() const {
    const double now = emscripten_get_now();
    return now - runStart_ - stoppedMilliseconds_ - (ClockStopped() ? now - stoppedSince_ : 0);
}

void WebBackend::NoteStarted() {
    if (startNoted_ || windows_.empty()) return;
    startNoted_ = true;
    if (started_) started_();
}

void WebBackend::Yield(DWORD milliseconds) {
    Suspend([milliseconds] {
        if (milliseconds == 0) {
            glimmora_page_yield();
        } else {
            emscripten_sleep(milliseconds);
        }
    });
    lastYield_ = emscripten_get_now();
}

template <typename Wait>
void WebBackend::Suspend(Wait wait) {
    suspended_ = true;
    wait();
    suspended_ = false;
}

bool WebBackend::IsOpen(NativeId window) const {
    return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

Size WebBackend::ScreenSize(NativeId) {
    return Size{std::max(glimmora_page_canvas_width(), 1),
                std::max(glimmora_page_canvas_height(), 1)};
}

NativeId WebBackend::OpenWindow(const platform::WindowRequest& request) {
    // The canvas is the only window there is: nothing opens inside another.
    if (request.parent != 0) return 0;
    NativeId id = nextWindow_++;
    windows_.push_back(id);
    return id;
}

void WebBackend::CloseWindow(NativeId window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

void WebBackend::ShowCursor(NativeId, bool visible) {
    // The pointer stays over a page in a window; in full screen it goes,
    // as over the saver's screen.
    if (run_ == RunKind::FullScreen) glimmora_page_cursor(visible ? 1 : 0);
}

bool WebBackend::ForeignExists(NativeId) {
    return false;
}

bool WebBackend::ForeignClientSize(NativeId, Size*) {
    return false;
}

NativeId WebBackend::FindForeign(const char*, const char*) {
    return 0;  // each page runs its own saver
}

bool WebBackend::Raise(NativeId window) {
    return IsOpen(window);
}

DWORD WebBackend::Milliseconds() {
    // Whatever the program does, it reads the clock often (the engine once a
    // row): the place to let the browser in when it has been kept out.
    YieldWhenBusy();
    if (clockKind_ != ClockKind::Real) return clock_.Now();
    return seed_ + static_cast<DWORD>(static_cast<std::uint64_t>(RunMilliseconds()));
}

void WebBackend::WaitEvents(DWORD timeout, EventSink& sink) {
    NoteStarted();
    SleepWhileStill();
    switch (clockKind_) {
        case ClockKind::Real:
            WaitReal(timeout, sink);
            break;
        case ClockKind::Seeded:
            WaitSeeded(timeout, sink);
            break;
        case ClockKind::Simulated:
            WaitSimulated(timeout, sink);
            break;
    }
}

void WebBackend::YieldWhenBusy() {
    // The page's script calls into the program while it is suspended (the
    // state, input); none of that may suspend it a second time.
    if (suspended_) return;
    if (emscripten_get_now() - lastYield_ >= kLongestBusyMilliseconds) Yield(0);
}

void WebBackend::WaitReal(DWORD timeout, EventSink& sink) {
    bool any = Deliver(sink);
    Show();
    if (any) return;
    if (timeout == 0) {
        YieldWhenBusy();
    } else {
        Yield(std::min(timeout, kLongestWaitMilliseconds));
    }
    Deliver(sink);
}

void WebBackend::WaitSeeded(DWORD timeout, EventSink& sink) {
    bool any = Deliver(sink);
    Show();
    if (any) return;
    // The wait for the timer is over at once on this clock, and the time
    // charged for the rows drawn counts as passed; then the real clock
    // catches up, so a tick takes its 30 ms.
    if (timeout != 0 && timeout != platform::kWaitForever) clock_.Advance(timeout);
    const double simulated = static_cast<double>(clock_.Now() - seed_);
    double lead = simulated - RunMilliseconds();
    if (lead < -kLongestCatchUpMilliseconds) {
        stoppedMilliseconds_ += -lead - kLongestCatchUpMilliseconds;
        lead = -kLongestCatchUpMilliseconds;
    }
    if (lead >= 1) {
        Yield(static_cast<DWORD>(std::min<double>(lead, kLongestWaitMilliseconds)));
    } else if (timeout == platform::kWaitForever) {
        Yield(kLongestWaitMilliseconds);
    } else {
        YieldWhenBusy();
    }
    Deliver(sink);
}

void WebBackend::WaitSimulated(DWORD timeout, EventSink& sink) {
    bool idleNoted = false;
    while (clock_.TicksDone() >= clock_.TicksGranted()) {
        Show();
        if (!idleNoted) {
            glimmora_page_idle(clock_.TicksDone());
            idleNoted = true;
        }
        // advance() and input wake the wait.
        Suspend(glimmora_page_sleep);
        lastYield_ = emscripten_get_now();
        if (Deliver(sink)) return;
    }
    if (Deliver(sink)) return;
    if (timeout == platform::kWaitForever) {
        Yield(kIdlePollMilliseconds);
        Deliver(sink);
        return;
    }
    clock_.Advance(timeout);
    YieldWhenBusy();
}

void WebBackend::Present(NativeId window, const platform::PageView& page,
                         const PALETTEENTRY* palette) {
    if (IsOpen(window)) presenter_.Present(page, palette);
}

void WebBackend::WaitFrame() {
    // The browser shows the canvas at its next frame by itself.
}

void WebBackend::FillRect(NativeId window, const RECT& rect, COLORREF colour) {
    if (!IsOpen(window)) return;
    glimmora_page_fill(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void WebBackend::DrawText(NativeId window, const platform::TextLine& line) {
    if (!IsOpen(window)) return;
    const COLORREF c = line.textColour;
    glimmora_page_text(line.x, line.y, line.text, line.length, line.fontHeight, line.fontFace,
                       line.fixedPitch ? 1 : 0, GetRValue(c), GetGValue(c), GetBValue(c));
}

void WebBackend::RasteriseText(const platform::PageBuffer& page, const platform::TextLine& line,
                               BYTE ink, BYTE paper) {
    const int height = line.fontHeight > 0 ? line.fontHeight : 16;
    const int width =
        std::min(page.width - line.x, 4 * page.width);  // from line.x to the right edge
    if (width <= 0 || line.length <= 0 || page.width <= 0 || page.height <= 0) return;
    std::vector<unsigned char> mask(static_cast<std::size_t>(width) * height, 0);
    glimmora_page_text_mask(line.text, line.length, line.fontHeight, line.fontFace,
                            line.fixedPitch ? 1 : 0, mask.data(), width, height);
    for (int y = 0; y < height; ++y) {
        const int py = line.y + y;
        if (py < 0 || py >= page.height) continue;
        for (int x = 0; x < width; ++x) {
            const int px = line.x + x;
            if (px < 0) continue;
            const bool glyph = mask[static_cast<std::size_t>(y) * width + x] != 0;
            if (!glyph && !line.opaque) continue;
            page.pixels[static_cast<long>(py) * page.pitch + px] = glyph ? ink : paper;
        }
    }
}

int WebBackend::MessageBox(NativeId, const char* text, const char* caption, UINT) {
    // Nobody could answer a box: its text goes on the page and the console.
    const std::string line = std::string(caption) + ": " + text;
    glimmora_page_log(2, line.c_str());
    glimmora_page_trouble(line.c_str());
    return IDOK;
}

void WebBackend::DebugOutput(const char* text) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    glimmora_page_log(0, line.c_str());
}

void WebBackend::Exit(UINT code) {
    const std::string line = "glimmora: the program ended with code " + std::to_string(code);
    glimmora_page_log(code == 0 ? 0 : 2, line.c_str());
    glimmora_page_trouble(("The saver stopped (code " + std::to_string(code) +
                           "). Reload the page to start it again.")
                              .c_str());
    std::_Exit(static_cast<int>(code & 0xFF));
}

WebBackend& TheWebBackend() {
    static WebBackend backend;
    return backend;
}

}  // namespace glimmora::web

// The page has one back-end: the browser's.
glimmora::platform::Backend& glimmora::platform::ChooseBackend() {
    return glimmora::web::TheWebBackend();
}
