// idle_probe SOURCE SECONDS: opens one of glimmora-idle's idle sources (ext,
// kde, mutter) alone on an event loop of its own and prints, one line each
// and at once, what it reports: "source NAME", "idle", "active", "lost WHY".
// With "guard" after the source it also asks GNOME's session inhibit guard
// at each idle ("held WHY" or "free") and reports its changes ("changed").
// Lets the end-to-end tests check a source on a real compositor apart from
// the daemon's own rules. Ends on SIGTERM or SIGINT, status 0; 1 when the
// source cannot open.
#include <signal.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/idle/IdleSource.h"

using namespace glimmora::idle;

namespace {

class PrintingListener final : public IdleListener {
  public:
    StartGuard* guard = nullptr;
    sd_event* loop = nullptr;
    void OnIdle() override {
        std::printf("idle\n");
        if (guard) {
            std::string why;
            if (guard->HoldsBack(why))
                std::printf("held %s\n", why.c_str());
            else
                std::printf("free\n");
        }
        std::fflush(stdout);
    }
    void OnActive() override {
        std::printf("active\n");
        std::fflush(stdout);
    }
    void OnLost(const std::string& why) override {
        std::printf("lost %s\n", why.c_str());
        std::fflush(stdout);
        sd_event_exit(loop, 3);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: idle_probe ext|kde|mutter SECONDS [guard]\n");
        return 2;
    }
    const std::string which = argv[1];
    const unsigned seconds = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    sd_event* loop = nullptr;
    sd_event_default(&loop);
    sigset_t ends;
    sigemptyset(&ends);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGINT);
    sigprocmask(SIG_BLOCK, &ends, nullptr);
    sd_event_add_signal(loop, nullptr, SIGTERM, nullptr, nullptr);
    sd_event_add_signal(loop, nullptr, SIGINT, nullptr, nullptr);

    sd_bus* bus = nullptr;
    if (sd_bus_default_user(&bus) >= 0)
        sd_bus_attach_event(bus, loop, SD_EVENT_PRIORITY_NORMAL);
    else
        bus = nullptr;

    PrintingListener listener;
    listener.loop = loop;
    IdleSourceContext context{loop, bus, seconds * 1000, &listener};
    std::string whyNot;
    std::unique_ptr<StartGuard> guard;
    if (argc > 3 && std::strcmp(argv[3], "guard") == 0) {
        guard = OpenGnomeSessionInhibit(bus, whyNot);
        if (!guard) {
            std::fprintf(stderr, "idle_probe: %s\n", whyNot.c_str());
            return 1;
        }
        guard->OnChange([] {
            std::printf("changed\n");
            std::fflush(stdout);
        });
        listener.guard = guard.get();
    }
    std::unique_ptr<IdleSource> source = which == "ext"   ? OpenExtIdleNotifier(context, whyNot)
                                         : which == "kde" ? OpenKdeIdle(context, whyNot)
                                         : which == "mutter"
                                             ? OpenMutterIdleMonitor(context, whyNot)
                                             : nullptr;
    if (!source) {
        std::fprintf(stderr, "idle_probe: %s\n",
                     whyNot.empty() ? "no such source" : whyNot.c_str());
        return 1;
    }
    std::printf("source %s\n", source->Name());
    std::fflush(stdout);
    const int status = sd_event_loop(loop);
    source.reset();
    guard.reset();
    sd_bus_flush_close_unref(bus);
    sd_event_unref(loop);
    return status == 3 ? 3 : 0;
}
