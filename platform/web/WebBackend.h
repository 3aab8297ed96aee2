// The browser back-end: the saver's window is the page's canvas.
//
// The program runs in runs, each one the saver as a new process would run
// it (web/PageMain.cpp): a run in the page's window, which takes
// no input and ends only when the page goes full screen, and a run in full
// screen, which takes keys, buttons, pointer moves and the loss of focus,
// so the saver's own rules (the grace, the mouse threshold) decide when it
// ends, and its end leaves full screen.
//
// Waiting: the program's wait for its next message gives the browser its
// turn (emscripten_sleep under ASYNCIFY), so the saver's own message loop
// runs unchanged; the latest presented page is handed to the page before
// each wait, and the page draws it at the screen's next frame.
//
// Asleep: while the page is hidden (a background tab, a minimised window, a
// locked phone), or paused in the window, the wait blocks until the page
// wakes it: no tick, no drawing. The run's clock stands still from the
// moment the page is hidden (not from when the program next looks: a
// background tab's timers may keep it from looking for a second) until the
// program runs again, so the saver goes on in rhythm where it was, without
// a burst of ticks to catch up. A run that starts paused (reduced motion)
// draws its first picture unseen and shows it, still.
//
// The clock, one of three:
//   real       the browser's; the engine seeds itself from the time of day
//   seeded     (?seed=N) glimmora-render animate's clock (SimulatedClock),
//              kept from running ahead of the real one: the run is that
//              tool's film for the seed, tick for tick, at 30 ms a tick
//   simulated  (?clock=simulated) the same clock, its ticks handed out by
//              the tests, the picture standing still in between
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Backend.h"
#include "platform/web/CanvasPresenter.h"
#include "platform/web/SimulatedClock.h"

namespace glimmora::web {

enum class RunKind { InWindow, FullScreen };
enum class ClockKind { Real, Seeded, Simulated };

class WebBackend final : public platform::Backend {
  public:
    // --- The page's runs.
    // The clock, and where the simulated one starts.
    void Configure(ClockKind clock, std::uint32_t seed);
    void BeginRun(RunKind kind);
    RunKind CurrentRun() const { return run_; }
    // What the next run is: full screen once the page entered it.
    RunKind NextRun() const { return next_; }
    // Whether the run was ended from outside (by a change of full screen),
    // rather than by the saver itself.
    bool RunEndedFromOutside() const { return endedFromOutside_; }
    // Called once a run, when the saver has started and first waits.
    void SetRunStarted(std::function<void()> started) { started_ = std::move(started); }
    // Whether the run's picture is complete and in full colour: what a run
    // that starts paused shows.
    void SetPictureReady(std::function<bool()> ready) { pictureReady_ = std::move(ready); }

    // --- From the page's script.
    void FullScreenChanged(bool on);
    // The page hidden (or shown again), paused (or playing) by the user.
    void SetHidden(bool hidden);
    void SetPaused(bool paused) { paused_ = paused; }
    bool Hidden() const { return pageHidden_; }
    bool Paused() const { return paused_; }
    // Whether the program is blocked in its wait, neither ticking nor drawing.
    bool Asleep() const { return asleep_; }
    // Milliseconds the run has been awake: the time on its clock.
    double RunMilliseconds() const;
    // Input for the saver window; kept only while a full-screen run takes it.
    void Input(const platform::InputEvent& event);

    // --- The page's state, for the tests.
    int FramesShown() const { return presenter_.FramesShown(); }
    ClockKind ClockUsed() const { return clockKind_; }
    SimulatedClock& Clock() { return clock_; }

    // --- Backend.
    platform::Size ScreenSize(platform::NativeId window) override;
    platform::NativeId OpenWindow(const platform::WindowRequest& request) override;
    void CloseWindow(platform::NativeId window) override;
    void ShowCursor(platform::NativeId window, bool visible) override;
    bool ForeignExists(platform::NativeId window) override;
    bool ForeignClientSize(platform::NativeId window, platform::Size* size) override;
    platform::NativeId FindForeign(const char* className, const char* title) override;
    bool Raise(platform::NativeId window) override;
    DWORD Milliseconds() override;
    void WaitEvents(DWORD timeout, platform::EventSink& sink) override;
    void Present(platform::NativeId window, const platform::PageView& page,
                 const PALETTEENTRY* palette) override;
    void WaitFrame() override;
    void FillRect(platform::NativeId window, const RECT& rect, COLORREF colour) override;
    void DrawText(platform::NativeId window, const platform::TextLine& line) override;
    void RasteriseText(const platform::PageBuffer& page, const platform::TextLine& line, BYTE ink,
                       BYTE paper) override;
    int MessageBox(platform::NativeId owner, const char* text, const char* caption,
                   UINT type) override;
    void DebugOutput(const char* text) override;
    [[noreturn]] void Exit(UINT code) override;

  private:
    // Ends the current run (whatever its grace) and names the next one.
    void EndRunFromOutside(RunKind next);
    bool Deliver(platform::EventSink& sink);
    // Hands the latest page to the page's script, unless the run is still
    // drawing a picture to show still.
    void Show();
    bool ShouldSleep() const;
    // Whether the run's clock stands still: the page hidden or the program
    // asleep.
    bool ClockStopped() const { return pageHidden_ || asleep_; }
    // Called after pageHidden_ or asleep_ changed at `now`: starts or ends
    // the clock's standstill.
    void ClockStopChanged(bool wasStopped, double now);
    void SleepWhileStill();
    void WaitReal(DWORD timeout, platform::EventSink& sink);
    void WaitSeeded(DWORD timeout, platform::EventSink& sink);
    void WaitSimulated(DWORD timeout, platform::EventSink& sink);
    // Lets the browser in when the program has kept it out for too long.
    void YieldWhenBusy();
    void Yield(DWORD milliseconds);
    // Runs `wait`, which suspends the program and gives the browser its turn.
    template <typename Wait>
    void Suspend(Wait wait);
    void NoteStarted();
    bool IsOpen(platform::NativeId window) const;

    ClockKind clockKind_ = ClockKind::Real;
    std::uint32_t seed_ = 0;  // what the clock reads when a run starts
    double runStart_ = 0;     // the real clock's reading then
    SimulatedClock clock_;

    RunKind run_ = RunKind::InWindow;
    RunKind next_ = RunKind::InWindow;
    bool endedFromOutside_ = false;
    bool pageFullScreen_ = false;
    bool startNoted_ = false;
    std::function<void()> started_;
    std::function<bool()> pictureReady_;
    bool pageHidden_ = false;
    bool paused_ = false;
    bool holdUntilReady_ = false;
    bool asleep_ = false;
    double stoppedMilliseconds_ = 0;  // this run's clock standing still before the current stop
    double stoppedSince_ = 0;         // when the current stop began

    std::vector<platform::NativeId> windows_;  // open, oldest first
    platform::NativeId nextWindow_ = 1;
    std::vector<platform::InputEvent> queued_;
    double lastYield_ = 0;
    bool suspended_ = false;  // within a wait that gave the browser its turn
    CanvasPresenter presenter_;
};

WebBackend& TheWebBackend();

}  // namespace glimmora::web
