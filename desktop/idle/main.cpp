// glimmora-idle: starts `glimmora /s` once the session has been idle for the
// watched time, on whatever idle source this desktop offers, and never while
// something asked the session to stay awake or the session is locked.
#include <signal.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop/idle/ChooseIdleSource.h"
#include "desktop/idle/CommandLine.h"
#include "desktop/idle/IdleSource.h"
#include "desktop/idle/IdleTime.h"
#include "desktop/idle/IdleWatch.h"
#include "desktop/idle/SaverProcess.h"
#include "desktop/idle/SessionLock.h"
#include "desktop/idle/StartGuards.h"

#ifndef GLIMMORA_VERSION
#error "GLIMMORA_VERSION: the package version, set by the build (cmake/GlimmoraVersion.cmake)"
#endif

namespace glimmora::idle {
namespace {

// Exit statuses: 2 for a bad command line (as the saver), 1 where it cannot
// run at all here, 3 where its idle source went away while it ran.
constexpr int kExitCannotRun = 1;
constexpr int kExitUsage = 2;
constexpr int kExitLost = 3;

void Say(const std::string& line) {
    std::fprintf(stderr, "glimmora-idle: %s\n", line.c_str());
}

// The listener that idle sources report to, and the owner of the saver process and the start
// guards. Idle, active, guard and saver-end events all go to watch_, which calls back through its
// hooks to ask the guards, start the saver or write a note. Hooks and guard callbacks capture
// `this`, so a Daemon must stay at one address for its whole life.
class Daemon final : public IdleListener {
  public:
    Daemon(sd_event* loop, bool verbose, std::string saverPath)
        : loop_(loop),
          verbose_(verbose),
          saverPath_(std::move(saverPath)),
          saver_(loop),
          watch_(IdleWatch::Hooks{[this](std::string& why) { return HoldsBack(why); },
                                  [this] { return StartSaver(); },
                                  [this](const std::string& line) { Note(line); }}) {}

    // The callback reaches watch_, which is declared before guards_ and so is destroyed after
    // them.
    void AddGuard(std::unique_ptr<StartGuard> guard) {
        guard->OnChange([this] { watch_.OnGuardChanged(); });
        guards_.push_back(std::move(guard));
    }

    void OnIdle() override { watch_.OnIdle(); }
    void OnActive() override { watch_.OnActive(); }
    // A source may call this from inside its own event callback, so nothing is destroyed here: the
    // loop is only asked to end, and Run frees the source afterwards.
    void OnLost(const std::string& why) override {
        Say(why);
        Finish(kExitLost);
    }

    // Stops the saver first, then records the status that sd_event_loop returns to Run.
    void Finish(int status) {
        saver_.Stop();
        sd_event_exit(loop_, status);
    }

    bool SaverRunning() const { return saver_.Running(); }
    void Note(const std::string& line) {
        if (verbose_) Say(line);
    }

  private:
    // Guards are asked in the order they were added, and the first that holds back decides. With
    // no guard holding back, `why` stays untouched.
    bool HoldsBack(std::string& why) {
        for (auto& guard : guards_) {
            std::string reason;
            if (guard->HoldsBack(reason)) {
                why = std::string(guard->Name()) + ": " + reason;
                return true;
            }
        }
        return false;
    }

    // A failed start is printed even when not verbose, and the false goes back to watch_ through
    // its hook.
    bool StartSaver() {
        std::string error;
        if (!saver_.Start(
                saverPath_, [this](int status) { OnSaverEnded(status); }, error)) {
            Say(error);
            return false;
        }
        Note("started the saver, process " + std::to_string(saver_.Pid()));
        return true;
    }

    // `status` is a wait status, not an exit code: on Linux a saver that returns 1 arrives as 256,
    // and WEXITSTATUS gives back the 1. watch_ is told of the end either way.
    void OnSaverEnded(int status) {
        if (WIFEXITED(status)) {
            Note("the saver ended with status " + std::to_string(WEXITSTATUS(status)));
        } else if (WIFSIGNALED(status)) {
            Note(std::string("the saver was ended by signal ") + std::to_string(WTERMSIG(status)));
        }
        watch_.OnSaverEnded();
    }

    sd_event* loop_;
    bool verbose_;
    std::string saverPath_;
    SaverProcess saver_;
    IdleWatch watch_;
    std::vector<std::unique_ptr<StartGuard>> guards_;
};

// For SIGTERM the note reads "ending on TERM". A stop by signal is an ordinary end, hence status
// 0.
int OnStopSignal(sd_event_source*, const signalfd_siginfo* info, void* data) {
    auto* daemon = static_cast<Daemon*>(data);
    daemon->Note(std::string("ending on ") + sigabbrev_np(static_cast<int>(info->ssi_signo)));
    daemon->Finish(0);
    return 0;
}

int Run(const IdleOptions& options) {
    std::string error;
    std::string saverPath;
    if (!FindSaverBesideUs(saverPath, error)) {
        Say(error);
        return kExitCannotRun;
    }

    bool alreadyRunning = false;
    const int lock = TakeSessionLock(SessionLockPath(), alreadyRunning, error);
    if (lock < 0) {
        Say(error);
        return kExitCannotRun;
    }

    // The loop takes these signals through signalfd; the saver gets them back
    // unblocked when it starts.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGHUP);
    sigaddset(&handled, SIGCHLD);
    // This has to come before the signal sources are added below: sd_event_add_signal refuses a
    // signal that is not blocked.
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    // A write to a closed pipe or socket is an error to handle, not an end.
    signal(SIGPIPE, SIG_IGN);

    sd_event* loop = nullptr;
    if (sd_event_new(&loop) < 0) {
        Say("cannot make an event loop");
        return kExitCannotRun;
    }
    // Declared before the bus, the daemon and the source, so this reference to the loop is dropped
    // after all of them are gone.
    std::unique_ptr<sd_event, decltype(&sd_event_unref)> loopOwner(loop, sd_event_unref);

    sd_bus* sessionBus = nullptr;
    if (sd_bus_open_user(&sessionBus) >= 0) {
        sd_bus_attach_event(sessionBus, loop, SD_EVENT_PRIORITY_NORMAL);
    } else {
        // A missing session bus is not fatal: null marks it for the checks below, and busOwner
        // then frees nothing.
        sessionBus = nullptr;
    }
    std::unique_ptr<sd_bus, decltype(&sd_bus_flush_close_unref)> busOwner(sessionBus,
                                                                          sd_bus_flush_close_unref);

    Daemon daemon(loop, options.verbose, saverPath);
    if (!sessionBus) daemon.Note("no session bus");

    IdleSourceContext context{loop, sessionBus, options.idleMs, &daemon};
    std::vector<std::string> refusals;
    std::unique_ptr<IdleSource> source =
        ChooseIdleSource(context, DefaultIdleSourceOrder(), refusals);
    if (!source) {
        Say(NoIdleSourceLine(refusals));
        return kExitCannotRun;
    }
    for (const std::string& refusal : refusals) daemon.Note("not " + refusal);
    Say(std::string("watching ") + source->Name() + ", starting " + saverPath + " /s after " +
        FormatIdleTime(options.idleMs) + " idle");

    std::string whyNot;
    // Guards are optional: when one cannot be opened, the reason is noted and the daemon runs on
    // without it. The lambdas refer to `daemon`, which owns the guard and so outlives it.
    if (auto guard = OpenScreenSaverGuard(
            sessionBus, [&daemon] { return daemon.SaverRunning(); },
            [&daemon](const std::string& line) { daemon.Note(line); }, whyNot)) {
        daemon.Note(std::string("guard: ") + guard->Name());
        daemon.AddGuard(std::move(guard));
    } else {
        daemon.Note("no screen-saver inhibitors: " + whyNot);
    }
    if (auto guard = OpenLogindLockGuard(whyNot)) {
        daemon.Note(std::string("guard: ") + guard->Name());
        daemon.AddGuard(std::move(guard));
    } else {
        daemon.Note("no lock guard: " + whyNot);
    }
    if (sessionBus) {
        if (auto guard = OpenGnomeSessionInhibit(sessionBus, whyNot)) {
            daemon.Note(std::string("guard: ") + guard->Name());
            daemon.AddGuard(std::move(guard));
        } else {
            daemon.Note("no GNOME session inhibit guard: " + whyNot);
        }
    }

    // The null source pointer leaves each signal source to the loop, which frees it.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sd_event_add_signal(loop, nullptr, signal, OnStopSignal, &daemon);
    }

    const int status = sd_event_loop(loop);
    // Stops the saver also when the loop failed instead of being asked to end. The 0 does not
    // replace `status`, which is already taken.
    daemon.Finish(0);
    source.reset();
    // The lock descriptor stays open for the whole run and is closed only after the saver was
    // stopped and the idle source is gone.
    close(lock);
    return status < 0 ? kExitLost : status;
}

}  // namespace
}  // namespace glimmora::idle

int main(int argc, char** argv) {
    using namespace glimmora::idle;
    IdleOptions options;
    std::string error;
    if (!ParseIdleCommandLine(argc, argv, options, error)) {
        Say(error);
        return kExitUsage;
    }
    // Help and version are answered before Run, so they need no saver, lock or idle source. Help
    // wins when both are set.
    if (options.help) {
        std::fputs(kIdleUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("glimmora-idle %s\n", GLIMMORA_VERSION);
        return 0;
    }
    return Run(options);
}
