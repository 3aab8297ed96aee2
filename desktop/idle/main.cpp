// glimmora-idle: starts `glimmora /s` once the session has been idle for the
// watched time, on whatever idle source this desktop offers, and never while
// something asked the session to stay awake or the session is locked.
#include <signal.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop/idle/BlankTime.h"
#include "desktop/idle/ChooseIdleSource.h"
#include "desktop/idle/DesktopBlankTime.h"
#include "desktop/idle/CommandLine.h"
#include "desktop/idle/IdleSource.h"
#include "desktop/idle/IdleTime.h"
#include "desktop/idle/IdleWatch.h"
#include "desktop/idle/LogText.h"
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

// Every line, whatever text of others it carries, through one rule: no
// control bytes, no broken characters, a bounded length.
void Say(const std::string& line) {
    std::fprintf(stderr, "glimmora-idle: %s\n", OnOneLogLine(line).c_str());
}

using Clock = std::chrono::steady_clock;

std::uint32_t SecondsSince(Clock::time_point then) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - then).count());
}

class Daemon final : public IdleListener {
  public:
    Daemon(sd_event* loop, sd_bus* sessionBus, const IdleOptions& options, std::string saverPath)
        : loop_(loop),
          sessionBus_(sessionBus),
          verbose_(options.verbose),
          idleMs_(options.idleMs),
          lockAfterMs_(options.lockAfterMs),
          saverPath_(std::move(saverPath)),
          saver_(loop),
          watch_(IdleWatch::Hooks{[this](std::string& why) { return HoldsBack(why); },
                                  [this] { return StartSaver(); },
                                  [this](const std::string& line) { Note(line); },
                                  [this] { ScheduleDecision(); }}) {}

    ~Daemon() {
        sd_event_source_disable_unref(decision_);
        sd_event_source_disable_unref(lockTimer_);
    }

    // Each guard, as it comes, named on one line for --verbose.
    void AddGuard(std::unique_ptr<StartGuard> guard) {
        Note(std::string("guard: ") + guard->Name());
        guard->OnChange([this] { watch_.OnGuardChanged(); });
        guard->OnCoverChanged(
            [this](bool covered, const std::string& why) { OnCoverChanged(covered, why); });
        guards_.push_back(std::move(guard));
    }
    void AddScreenSaverGuard(std::unique_ptr<ScreenSaverGuard> guard) {
        screenSaver_ = guard.get();
        AddGuard(std::move(guard));
    }
    void AddLogindGuard(std::unique_ptr<LogindGuard> guard) {
        logind_ = guard.get();
        AddGuard(std::move(guard));
    }

    void OnIdle() override {
        idleSince_ = Clock::now();
        watch_.OnIdle();
    }
    void OnActive() override {
        if (logind_) logind_->UserSeen();
        watch_.OnActive();
    }
    void OnLost(const std::string& why) override {
        Say(why);
        Finish(kExitLost);
    }

    // Stops the saver first, then records the status that sd_event_loop returns to Run.
    void Finish(int status) {
        saver_.Stop();
        sd_event_exit(loop_, status);
    }

    void Note(const std::string& line) {
        if (verbose_) Say(line);
    }

    bool CanLock() const { return logind_ != nullptr; }
    void Watch(IdleSource* source) { source_ = source; }
    void SetIdleMs(unsigned idleMs) { idleMs_ = idleMs; }

    // What org.freedesktop.ScreenSaver's callers may ask, where it is ours.
    ScreenSaverHooks Hooks() {
        ScreenSaverHooks hooks;
        hooks.saverActive = [this] { return saver_.Running(); };
        hooks.activeSeconds = [this] { return saver_.Running() ? SecondsSince(startedAt_) : 0u; };
        hooks.sessionIdleSeconds = [this] {
            // The sources say only when the watched time has passed.
            return watch_.Idle() ? idleMs_ / 1000 + SecondsSince(idleSince_) : 0u;
        };
        hooks.setActive = [this](bool active) { return SetActive(active); };
        hooks.userActivity = [this] {
            Note("a program reported user activity");
            EndSaver();
            watch_.OnActive();
        };
        hooks.lock = [this] {
            if (logind_ == nullptr) {
                Say("asked to lock the session, but there is no logind to ask");
                return;
            }
            Note("asking logind to lock the session");
            logind_->RequestLock();
        };
        hooks.note = [this](const std::string& line) { Note(line); };
        return hooks;
    }

  private:
    // Decisions are taken from the loop, at the lowest priority: never inside
    // a bus callback (the bus could not be read from there), and only after
    // what has already arrived was handled.
    void ScheduleDecision() {
        if (decision_ == nullptr) {
            if (sd_event_add_time_relative(loop_, &decision_, CLOCK_MONOTONIC, 0, 0,
                                           &Daemon::OnDecision, this) < 0) {
                watch_.Decide();
                return;
            }
            sd_event_source_set_priority(decision_, SD_EVENT_PRIORITY_IDLE);
        } else {
            sd_event_source_set_time_relative(decision_, 0);
        }
        sd_event_source_set_enabled(decision_, SD_EVENT_ONESHOT);
    }

    static int OnDecision(sd_event_source*, uint64_t, void* data) {
        static_cast<Daemon*>(data)->watch_.Decide();
        return 0;
    }

    // Reads and handles whatever waits on the session bus: true where there
    // was anything.
    bool ReadSessionBus() {
        if (sessionBus_ == nullptr) return false;
        bool any = false;
        while (sd_bus_process(sessionBus_, nullptr) > 0) any = true;
        return any;
    }

    bool HoldsBack(std::string& why) {
        // A guard may wait up to its limit for a slow service; an Inhibit
        // sent meanwhile is read before the saver starts, and the guards are
        // asked again with it.
        for (int round = 0; round < 3; ++round) {
            for (auto& guard : guards_) {
                std::string reason;
                if (guard->HoldsBack(reason)) {
                    why = std::string(guard->Name()) + ": " + reason;
                    return true;
                }
            }
            if (!ReadSessionBus()) return false;
        }
        why = "calls keep arriving on the session bus; deciding again";
        ScheduleDecision();
        return true;
    }

    bool StartSaver() {
        std::string error;
        if (!saver_.Start(
                saverPath_, [this](int status) { OnSaverEnded(status); }, error)) {
            // In the journal, with or without --verbose.
            Say(error);
            return false;
        }
        startedAt_ = Clock::now();
        Note("started the saver, process " + std::to_string(saver_.Pid()));
        if (screenSaver_) screenSaver_->AnnounceActive(true);
        if (lockAfterMs_ != 0) ArmLockTimer(lockAfterMs_ * 1000ull, false);
        return true;
    }

    // --lock-after: once the saver has shown that long, logind is asked to
    // lock, and the desktop's own lock screen comes (its Lock ends the
    // saver). Where nothing locks within a few seconds, the saver ends all
    // the same, with a line: a user who asked for a lock must not come back
    // to a session that only looks locked.
    static constexpr uint64_t kLockWaitUsec = 5 * 1000 * 1000;

    void ArmLockTimer(uint64_t usec, bool asked) {
        lockAsked_ = asked;
        if (lockTimer_ == nullptr) {
            if (sd_event_add_time_relative(loop_, &lockTimer_, CLOCK_MONOTONIC, usec, 0,
                                           &Daemon::OnLockTimer, this) < 0) {
                Say("cannot keep time for --lock-after");
                return;
            }
        } else {
            sd_event_source_set_time_relative(lockTimer_, usec);
        }
        sd_event_source_set_enabled(lockTimer_, SD_EVENT_ONESHOT);
    }

    static int OnLockTimer(sd_event_source*, uint64_t, void* data) {
        auto* self = static_cast<Daemon*>(data);
        if (!self->saver_.Running()) return 0;
        if (self->lockAsked_) {
            Say("asked logind to lock the session, but nothing locked it within " +
                FormatIdleTime(kLockWaitUsec / 1000) + "; ending the saver");
            self->EndSaver();
            self->watch_.OnActive();
            return 0;
        }
        if (self->logind_ == nullptr) {
            Say("--lock-after: there is no logind to lock the session");
            return 0;
        }
        self->Note("the saver has shown for " + FormatIdleTime(self->lockAfterMs_) +
                   "; asking logind to lock the session");
        self->logind_->RequestLock();
        self->ArmLockTimer(kLockWaitUsec, true);
        return 0;
    }

    bool SetActive(bool active) {
        if (!active) {
            if (saver_.Running()) Note("a program asked the saver to end");
            EndSaver();
            return true;
        }
        if (saver_.Running()) return true;
        std::string why;
        // Never over a lock screen, even when asked.
        if (logind_ && logind_->HoldsBack(why)) {
            Note("a program asked for the saver, but " + why);
            return false;
        }
        Note("a program asked for the saver now");
        if (!StartSaver()) return false;
        watch_.OnSaverStarted();
        return true;
    }

    // Ends a running saver of ours; the watch then starts over.
    void EndSaver() {
        if (!saver_.Running()) return;
        saver_.Stop();
        AfterSaverEnded();
    }

    // Covered (locked, blanked by the desktop, monitors off): the
    // desktop's own screen shows alone. Covered or uncovered, the saver
    // comes next only after a whole new idle stretch.
    void OnCoverChanged(bool covered, const std::string& why) {
        if (covered && saver_.Running()) {
            Note(why + "; ending the saver");
            EndSaver();
        } else {
            Note(why);
        }
        watch_.OnActive();
    }

    void OnSaverEnded(int status) {
        if (WIFEXITED(status)) {
            const int code = WEXITSTATUS(status);
            // A saver that failed belongs in the journal, not only in --verbose.
            if (code == 0) {
                Note("the saver ended with status 0");
            } else {
                Say("the saver ended with status " + std::to_string(code));
            }
        } else if (WIFSIGNALED(status)) {
            Say(std::string("the saver was ended by signal ") + std::to_string(WTERMSIG(status)) +
                " (" + sigabbrev_np(WTERMSIG(status)) + ")");
        }
        AfterSaverEnded();
    }

    void AfterSaverEnded() {
        if (lockTimer_) sd_event_source_set_enabled(lockTimer_, SD_EVENT_OFF);
        if (screenSaver_) screenSaver_->AnnounceActive(false);
        watch_.OnSaverEnded();
        // A whole new idle stretch from now, whatever the source made of
        // the last one.
        if (source_) source_->Rearm();
    }

    sd_event* loop_;
    sd_bus* sessionBus_;
    bool verbose_;
    unsigned idleMs_;
    unsigned lockAfterMs_;
    std::string saverPath_;
    SaverProcess saver_;
    IdleWatch watch_;
    std::vector<std::unique_ptr<StartGuard>> guards_;
    ScreenSaverGuard* screenSaver_ = nullptr;
    LogindGuard* logind_ = nullptr;
    IdleSource* source_ = nullptr;
    sd_event_source* decision_ = nullptr;
    sd_event_source* lockTimer_ = nullptr;
    bool lockAsked_ = false;
    Clock::time_point idleSince_{};
    Clock::time_point startedAt_{};
};

// For SIGTERM the note reads "ending on TERM". A stop by signal is an ordinary end, hence status
// 0.
int OnStopSignal(sd_event_source*, const signalfd_siginfo* info, void* data) {
    auto* daemon = static_cast<Daemon*>(data);
    daemon->Note(std::string("ending on ") + sigabbrev_np(static_cast<int>(info->ssi_signo)));
    daemon->Finish(0);
    return 0;
}

// The session bus going away takes the inhibitors and the callers with it:
// an end, as for a lost display, rather than a daemon deaf to them.
int OnBusDisconnected(sd_bus_message*, void* data, sd_bus_error*) {
    static_cast<Daemon*>(data)->OnLost("the session bus went away");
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

    // A write to a closed pipe or socket is an error to handle, not an end.
    signal(SIGPIPE, SIG_IGN);

    sd_event* loop = nullptr;
    if (sd_event_new(&loop) < 0) {
        Say("cannot make an event loop");
        return kExitCannotRun;
    }
    std::unique_ptr<sd_event, decltype(&sd_event_unref)> loopOwner(loop, sd_event_unref);

    sd_bus* sessionBus = nullptr;
    if (sd_bus_open_user(&sessionBus) >= 0) {
        sd_bus_attach_event(sessionBus, loop, SD_EVENT_PRIORITY_NORMAL);
    } else {
        sessionBus = nullptr;
    }
    std::unique_ptr<sd_bus, decltype(&sd_bus_flush_close_unref)> busOwner(sessionBus,
                                                                          sd_bus_flush_close_unref);

    // Seen before the desktop blanks: where no time was given, a minute
    // before the desktop's own blank (the display server's, once its
    // connection can be asked).
    IdleOptions chosen = options;
    BlankTime blank = ReadDesktopBlankTime();
    if (!options.idleGiven) chosen.idleMs = DefaultIdleMs(blank);

    Daemon daemon(loop, sessionBus, chosen, saverPath);
    if (!sessionBus) daemon.Note("no session bus");

    // Until the loop runs, SIGTERM, SIGINT and SIGHUP keep their default
    // action: a start-up that waits on a server that does not answer ends
    // at once on them, with nothing of ours left to clean up.
    IdleSourceContext context{loop, sessionBus, chosen.idleMs, &daemon};
    std::vector<std::string> refusals;
    std::unique_ptr<IdleSource> source =
        ChooseIdleSource(context, DefaultIdleSourceOrder(), refusals);
    if (!source) {
        Say(NoIdleSourceLine(refusals));
        return kExitCannotRun;
    }
    daemon.Watch(source.get());
    for (const std::string& refusal : refusals) daemon.Note("not " + refusal);
    blank = Earlier(blank, source->ServerBlankTime());
    if (!options.idleGiven) {
        const unsigned idleMs = DefaultIdleMs(blank);
        if (idleMs != chosen.idleMs) {
            chosen.idleMs = idleMs;
            source->SetWatchedTime(idleMs);
            daemon.SetIdleMs(idleMs);
        }
        if (blank.seconds != 0)
            daemon.Note(blank.source + " blanks after " + FormatIdleTime(blank.seconds * 1000) +
                        "; watching for " + FormatIdleTime(chosen.idleMs));
    } else if (const std::string late = TooLateLine(options.idleMs, blank); !late.empty()) {
        Say(late);
    }
    Say(std::string("watching ") + source->Name() + ", starting " + saverPath + " /s after " +
        FormatIdleTime(chosen.idleMs) + " idle");

    if (auto guard = source->OwnGuard()) daemon.AddGuard(std::move(guard));
    // Asked in this order: the lock first; the inhibitors held here last, as
    // they are read again after the others had their time to answer.
    std::string whyNot;
    if (auto guard = OpenLogindLockGuard(
            loop, [&daemon](const std::string& line) { daemon.Note(line); }, whyNot)) {
        daemon.AddLogindGuard(std::move(guard));
    } else {
        daemon.Note("no lock guard: " + whyNot);
    }
    if (sessionBus) {
        if (auto guard = OpenGnomeScreenGuard(sessionBus, whyNot)) {
                daemon.AddGuard(std::move(guard));
        } else {
            daemon.Note("no GNOME screen guard: " + whyNot);
        }
        if (auto guard = OpenGnomeSessionInhibit(sessionBus, whyNot)) {
                daemon.AddGuard(std::move(guard));
        } else {
            daemon.Note("no GNOME session inhibit guard: " + whyNot);
        }
    }
    if (options.lockAfterMs != 0 && !daemon.CanLock())
        Say("--lock-after needs logind to lock the session, and logind cannot be asked here");
    if (auto guard = OpenScreenSaverGuard(sessionBus, daemon.Hooks(), whyNot)) {
        daemon.AddScreenSaverGuard(std::move(guard));
    } else {
        daemon.Note("no screen-saver inhibitors: " + whyNot);
    }
    if (sessionBus)
        sd_bus_match_signal(sessionBus, nullptr, "org.freedesktop.DBus.Local",
                            "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local",
                            "Disconnected", OnBusDisconnected, &daemon);

    // From here the loop takes these signals through signalfd (a signal that
    // came meanwhile waits for it); the saver gets them back unblocked when
    // it starts.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGHUP);
    sigaddset(&handled, SIGCHLD);
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sd_event_add_signal(loop, nullptr, signal, OnStopSignal, &daemon);
    }

    const int status = sd_event_loop(loop);
    daemon.Finish(0);
    source.reset();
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
