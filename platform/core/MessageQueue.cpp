// The message queue of the program's thread: posted messages, the quit
// request, window timers and the paint requests, retrieved in that order.
//
// Timers are not queued: when nothing was posted and a timer is due,
// GetMessageA makes its WM_TIMER then and schedules the next one a period
// after the due time (or a full period from now, when that is past too). So
// a timer never has two messages waiting, ticks keep their rhythm, and ticks
// missed while the program was busy are not made up.
//
// While the back-end says nothing the program shows can be seen, timers make
// no messages and the wait has no time limit: only an event wakes the
// program (input, or the picture being seen again). Then each timer that
// came due meanwhile makes one message, as after any long busy stretch, and
// the program goes on where it was. Seen again, each window of the program
// is told first how long it was unseen (platform/SeenAgain.h).
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/SeenAgain.h"
#include "platform/api/WinUser.h"
#include "platform/core/Backend.h"
#include "platform/core/CallTrace.h"
#include "platform/core/CoreParts.h"
#include "platform/core/WindowTable.h"

namespace glimmora::platform {

namespace {

constexpr UINT kShortestTimerPeriod = 10;
constexpr UINT kLongestTimerPeriod = 0x7FFFFFFF;

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT period;
    DWORD due;
    TIMERPROC procedure;
};

struct QueueState {
    std::deque<MSG> posted;
    bool quitRequested = false;
    int quitCode = 0;
    std::vector<Timer> timers;  // in the order they were set
    UINT_PTR nextThreadTimerId = 0x7F00;
    bool unseen = false;    // nothing was seen when the queue last asked
    DWORD unseenSince = 0;  // when it first found nothing seen
};

QueueState& State() {
    static QueueState state;
    return state;
}

// Clock values wrap; a due time is reached once it lies at most 2^31 ms back.
bool Reached(DWORD now, DWORD due) {
    return static_cast<std::int32_t>(now - due) >= 0;
}

bool Matches(const MSG& msg, HWND window, UINT low, UINT high) {
    if (window != nullptr && msg.hwnd != window) return false;
    if (low == 0 && high == 0) return true;
    return msg.message >= low && msg.message <= high;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = ActiveBackend().Milliseconds();
    return msg;
}

class QueueSink final : public EventSink {
  public:
    void Deliver(const InputEvent& event) override {
        HWND window = HandleOf(event.window);
        Window* own = FindOwnWindow(window);
        if (own == nullptr) return;
        switch (event.kind) {
            case InputEvent::Kind::KeyDown: {
                LPARAM flags = 1 | (event.alt ? (LPARAM{1} << 29) : 0);
                PostToQueue(window, event.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, event.key, flags);
                break;
            }
            case InputEvent::Kind::ButtonDown: {
                static const UINT kButtons[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
                if (event.button < 0 || event.button > 2) break;
                PostToQueue(window, kButtons[event.button], 0, MAKELPARAM(event.x, event.y));
                break;
            }
            case InputEvent::Kind::MouseMove:
                PostMouseMove(window, MAKELPARAM(event.x, event.y));
                break;
            case InputEvent::Kind::FocusLost:
                PostToQueue(window, WM_ACTIVATEAPP, FALSE, 0);
                break;
            case InputEvent::Kind::Expose:
                own->needsPaint = true;
                PresentAgain(window);
                break;
            case InputEvent::Kind::CloseRequest:
                PostToQueue(window, WM_CLOSE, 0, 0);
                break;
            case InputEvent::Kind::Destroyed:
                DestroyOwnWindow(window);
                break;
        }
    }

  private:
    // The pointer's position is a state, not a history: a move still waiting
    // in the queue is brought up to date instead of queueing another.
    static void PostMouseMove(HWND window, LPARAM position) {
        for (MSG& msg : State().posted) {
            if (msg.hwnd == window && msg.message == WM_MOUSEMOVE) {
                msg.lParam = position;
                return;
            }
        }
        PostToQueue(window, WM_MOUSEMOVE, 0, position);
    }
};

// Takes the next message the filter allows, without waiting; timers only
// when `timersRun`. False when there is none yet.
bool TakeMessage(MSG* msg, HWND window, UINT low, UINT high, bool timersRun) {
    QueueState& state = State();
    for (auto it = state.posted.begin(); it != state.posted.end(); ++it) {
        if (Matches(*it, window, low, high)) {
            *msg = *it;
            state.posted.erase(it);
            return true;
        }
    }
    if (state.quitRequested) {
        state.quitRequested = false;
        *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
        return true;
    }
    for (HWND handle : OwnWindowHandles()) {
        Window* own = FindOwnWindow(handle);
        MSG paint = MakeMessage(handle, WM_PAINT, 0, 0);
        if (own && own->needsPaint && Matches(paint, window, low, high)) {
            *msg = paint;
            return true;
        }
    }
    if (!timersRun) return false;
    DWORD now = ActiveBackend().Milliseconds();
    Timer* next = nullptr;
    for (Timer& timer : state.timers) {
        if (!Reached(now, timer.due)) continue;
        MSG tick = MakeMessage(timer.window, WM_TIMER, timer.id,
                               reinterpret_cast<LPARAM>(timer.procedure));
        if (!Matches(tick, window, low, high)) continue;
        if (next == nullptr || static_cast<std::int32_t>(timer.due - next->due) < 0) next = &timer;
    }
    if (next == nullptr) return false;
    *msg = MakeMessage(next->window, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->procedure));
    // The next tick keeps the timer's rhythm (a tick taken late does not
    // push the following ones back); when even that one is already missed,
    // it is a full period from now.
    DWORD following = next->due + next->period;
    next->due = Reached(now, following) ? now + next->period : following;
    return true;
}

// How long nothing but an event can happen: until the next timer is due,
// or without limit while timers do not run.
DWORD QuietTime(bool timersRun) {
    if (!timersRun) return kWaitForever;
    DWORD now = ActiveBackend().Milliseconds();
    DWORD wait = kWaitForever;
    for (const Timer& timer : State().timers) {
        DWORD left = Reached(now, timer.due) ? 0 : timer.due - now;
        wait = std::min(wait, left);
    }
    return wait;
}

// Follows whether anything is seen. Seen again after a stretch unseen, every
// window of ours learns how long the stretch lasted, ahead of what is waiting:
// the input that came with the change (the pointer found over the window
// again) is then taken by a window that already knows.
void FollowSight(bool seen) {
    QueueState& state = State();
    if (seen == !state.unseen) return;
    const DWORD now = ActiveBackend().Milliseconds();
    state.unseen = !seen;
    if (!seen) {
        state.unseenSince = now;
        return;
    }
    for (HWND handle : OwnWindowHandles()) {
        state.posted.push_front(MakeMessage(handle, SeenAgainMessage, now - state.unseenSince, 0));
    }
}

}  // namespace

EventSink& CoreEventSink() {
    static QueueSink sink;
    return sink;
}

void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State().posted.push_back(MakeMessage(window, message, wParam, lParam));
}

void KillTimersOf(HWND window) {
    auto& timers = State().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [window](const Timer& timer) { return timer.window == window; }),
                 timers.end());
}

void ResetMessages() {
    State() = QueueState();
}

}  // namespace glimmora::platform

using namespace glimmora::platform;

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    TracedCall call("GetMessageA");
    call.Pointer(msg).Pointer(window).Int(filterMin).Int(filterMax);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<BOOL>(forced));
    if (msg == nullptr) return call.Finish(BOOL{-1});
    Backend& backend = ActiveBackend();
    backend.WaitEvents(0, CoreEventSink());
    for (;;) {
        // Asked again after every wait: the wait ends when this changes.
        const bool seen = backend.AnythingSeen();
        FollowSight(seen);
        if (TakeMessage(msg, window, filterMin, filterMax, seen)) break;
        backend.WaitEvents(QuietTime(seen), CoreEventSink());
    }
    return call.Finish(msg->message == WM_QUIT ? FALSE : TRUE);
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    TracedCall call("TranslateMessage");
    call.Pointer(msg);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<BOOL>(forced));
    // Key presses are recognised; the saver reads no characters, so none are made.
    bool key = msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
    return call.Finish(key ? TRUE : FALSE);
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    TracedCall call("DispatchMessageA");
    call.Pointer(msg);
    if (msg) call.Pointer(msg->hwnd).Int(msg->message).Int(static_cast<long long>(msg->wParam));
    if (msg) call.Int(msg->lParam);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<LRESULT>(forced));
    if (msg == nullptr) return call.Finish(LRESULT{0});
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        procedure(msg->hwnd, WM_TIMER, msg->wParam, ActiveBackend().Milliseconds());
        return call.Finish(LRESULT{0});
    }
    return call.Finish(SendToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam));
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TracedCall call("PostMessageA");
    call.Pointer(window).Int(message).Int(static_cast<long long>(wParam)).Int(lParam);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<BOOL>(forced));
    if (window == nullptr || FindOwnWindow(window) != nullptr) {
        PostToQueue(window, message, wParam, lParam);
        return call.Finish(BOOL{TRUE});
    }
    // Another process's window takes the message into its own queue.
    return call.Finish(ActiveBackend().ForeignExists(IdOf(window)) ? TRUE : FALSE);
}

void WINAPI PostQuitMessage(int exitCode) {
    TracedCall call("PostQuitMessage");
    call.Int(exitCode);
    State().quitRequested = true;
    State().quitCode = exitCode;
    call.Finish();
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    TracedCall call("SetTimer");
    call.Pointer(window).Int(static_cast<long long>(id)).Int(elapse);
    call.Pointer(reinterpret_cast<const void*>(timerProc));
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<UINT_PTR>(forced));
    if (window != nullptr && FindOwnWindow(window) == nullptr) return call.Finish(UINT_PTR{0});
    QueueState& state = State();
    if (window == nullptr) {
        bool known = std::any_of(state.timers.begin(), state.timers.end(), [id](const Timer& t) {
            return t.window == nullptr && t.id == id;
        });
        if (!known) id = state.nextThreadTimerId++;
    }
    UINT period = std::clamp(elapse, kShortestTimerPeriod, kLongestTimerPeriod);
    DWORD due = ActiveBackend().Milliseconds() + period;
    for (Timer& timer : state.timers) {
        if (timer.window == window && timer.id == id) {
            timer = Timer{window, id, period, due, timerProc};
            return call.Finish(id == 0 ? UINT_PTR{1} : id);
        }
    }
    state.timers.push_back(Timer{window, id, period, due, timerProc});
    return call.Finish(id == 0 ? UINT_PTR{1} : id);
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    TracedCall call("KillTimer");
    call.Pointer(window).Int(static_cast<long long>(id));
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<BOOL>(forced));
    auto& timers = State().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [window, id](const Timer& timer) {
        return timer.window == window && timer.id == id;
    });
    if (it == timers.end()) return call.Finish(BOOL{FALSE});
    timers.erase(it);
    return call.Finish(BOOL{TRUE});
}
