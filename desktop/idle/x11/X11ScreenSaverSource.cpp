// The X server's idle time, from the MIT-SCREEN-SAVER extension.
//
// The server tells the idle time when asked but sends no event when it
// crosses ours without changing the server's own screen-saver settings, which
// belong to the desktop. So the source asks exactly when the time could first
// have been reached: after (watched - idle so far). While the user works, that
// is at most one wake-up per watched time; no polling. Only once the session
// is idle does it look every second for the input that ends the idle stretch.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <systemd/sd-event.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "desktop/idle/IdleSource.h"
#include "desktop/idle/x11/X11BlankTime.h"
#include "desktop/idle/x11/X11SuspendGuard.h"
#include "platform/x11/OpenWithin.h"

namespace glimmora::idle {
namespace {

// While idle: how often to look for input again.
constexpr uint64_t kIdleLookUsec = 1000 * 1000;

// Asked on the opening's helper thread, within its time limit.
bool HasScreenSaverExtension(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    return XScreenSaverQueryExtension(display, &eventBase, &errorBase);
}

int OnIoError(Display*) {
    // Xlib does not come back from here; the saver loses this display too.
    std::fputs("glimmora-idle: lost the X display\n", stderr);
    _exit(3);
}

class X11ScreenSaverSource final : public IdleSource {
  public:
    X11ScreenSaverSource(Display* display, const IdleSourceContext& context)
        : display_(display), context_(context), info_(XScreenSaverAllocInfo()) {}

    ~X11ScreenSaverSource() override {
        sd_event_source_disable_unref(timer_);
        sd_event_source_disable_unref(io_);
        if (info_) XFree(info_);
        XCloseDisplay(display_);
    }

    const char* Name() const override { return "x11-screensaver"; }

    bool Attach(std::string& whyNot) {
        if (info_ == nullptr) {
            whyNot = "out of memory";
            return false;
        }
        if (sd_event_add_io(context_.loop, &io_, ConnectionNumber(display_), EPOLLIN, &OnReadable,
                            this) < 0 ||
            sd_event_add_time_relative(context_.loop, &timer_, CLOCK_MONOTONIC, 0, 0, &OnTimer,
                                       this) < 0) {
            whyNot = "cannot attach to the event loop";
            return false;
        }
        return true;
    }

    BlankTime ServerBlankTime() override { return X11ServerBlankTime(display_); }

    // The guard lives with the daemon, which ends this source first.
    std::unique_ptr<StartGuard> OwnGuard() override {
        auto guard = MakeX11SuspendGuard(display_);
        suspendGuard_ = guard.get();
        return guard;
    }

    void SetWatchedTime(unsigned idleMs) override {
        context_.idleMs = idleMs;
        if (!idle_) Look();  // the next look from the new time
    }

  private:
    unsigned long IdleMs() {
        if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_)) return 0;
        return info_->idle;
    }

    void Look() {
        const unsigned long idle = IdleMs();
        uint64_t next = kIdleLookUsec;
        if (idle_) {
            if (idle < lastIdle_) {
                idle_ = false;
                context_.listener->OnActive();
            } else if (suspendGuard_) {
                suspendGuard_->Look();
            }
        } else if (idle >= context_.idleMs) {
            idle_ = true;
            context_.listener->OnIdle();
        }
        if (!idle_) {
            const unsigned long left = idle < context_.idleMs ? context_.idleMs - idle : 0;
            next = static_cast<uint64_t>(left) * 1000;
        }
        lastIdle_ = idle;
        sd_event_source_set_time_relative(timer_, next);
        sd_event_source_set_enabled(timer_, SD_EVENT_ONESHOT);
    }

    static int OnTimer(sd_event_source*, uint64_t, void* data) {
        static_cast<X11ScreenSaverSource*>(data)->Look();
        return 0;
    }

    static int OnReadable(sd_event_source*, int, uint32_t revents, void* data) {
        auto* self = static_cast<X11ScreenSaverSource*>(data);
        if (revents & (EPOLLHUP | EPOLLERR)) {
            self->io_ = sd_event_source_disable_unref(self->io_);
            self->context_.listener->OnLost("the X server closed the connection");
            return 0;
        }
        // Nothing is selected; whatever comes is read and dropped.
        while (XPending(self->display_) > 0) {
            XEvent event;
            XNextEvent(self->display_, &event);
        }
        return 0;
    }

    Display* display_;
    IdleSourceContext context_;
    XScreenSaverInfo* info_;
    sd_event_source* io_ = nullptr;
    sd_event_source* timer_ = nullptr;
    bool idle_ = false;
    unsigned long lastIdle_ = 0;
    X11SuspendGuard* suspendGuard_ = nullptr;
};

}  // namespace

std::unique_ptr<IdleSource> OpenX11ScreenSaver(const IdleSourceContext& context,
                                               std::string& whyNot) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        whyNot = "no X display (DISPLAY is not set)";
        return nullptr;
    }
    // The connection and the extension's query run with a time limit: an X
    // server that takes the connection and says nothing must not keep the
    // daemon from saying why it cannot run (OpenWithin.h).
    Display* display = nullptr;
    switch (x11::OpenDisplayWithin(name, context.answerMs, HasScreenSaverExtension, display)) {
        case x11::OpenResult::Opened:
            break;
        case x11::OpenResult::NoServer:
            whyNot = std::string("cannot open X display ") + name;
            return nullptr;
        case x11::OpenResult::Refused:
            whyNot = std::string("X display ") + name + " has no MIT-SCREEN-SAVER extension";
            return nullptr;
        case x11::OpenResult::TimedOut:
            whyNot = std::string("X display ") + name + " " + DidNotAnswerWithin(context.answerMs);
            return nullptr;
    }
    XSetIOErrorHandler(OnIoError);
    // The saver started later opens its own connection; it must not inherit this one.
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    auto source = std::make_unique<X11ScreenSaverSource>(display, context);
    if (!source->Attach(whyNot)) return nullptr;
    return source;
}

}  // namespace glimmora::idle
