// Never start over a locked session: logind's LockedHint, which lock screens
// set while they show. logind is also where a lock is asked for (Lock on
// org.freedesktop.ScreenSaver), and where a lock is announced (the session's
// Lock signal, LockedHint turning true): the daemon ends its saver then, so
// it never shows over or under the desktop's lock screen.
//
// Every question has a short limit: a logind that hangs must not stop the
// daemon's decisions, and where it cannot answer it cannot say the session
// is locked.
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <cstring>

#include "desktop/idle/StartGuards.h"
#include "desktop/idle/bus/BusCall.h"
#include "desktop/idle/bus/NameOwner.h"
#include "desktop/idle/bus/Properties.h"

namespace glimmora::idle {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";

class Logind final : public LogindGuard {
  public:
    Logind(sd_bus* bus, std::string session, std::function<void(const std::string&)> note)
        : bus_(bus), session_(std::move(session)), note_(std::move(note)) {}
    ~Logind() override {
        sd_bus_slot_unref(lockSignal_);
        sd_bus_slot_unref(unlockSignal_);
        sd_bus_slot_unref(propertiesSignal_);
        sd_bus_slot_unref(lockCall_);
        sd_bus_flush_close_unref(bus_);
    }

    const char* Name() const override { return "logind"; }

    // Asked only when the session has gone idle, so a call each time costs
    // nothing while the user works, and is never stale.
    bool HoldsBack(std::string& why) override {
        // Some lockers (swaylock 1.7) never set LockedHint and nothing says
        // when they end: after logind's Lock, the session counts as locked
        // until it is unlocked or input is seen, so a saver never starts
        // unseen beneath a lock screen nobody has touched.
        if (lockSignalled_) {
            why = "the session was locked, and nothing has been seen of the user since";
            return true;
        }
        int locked = 0;
        if (GetPropertyWithin(bus_, kQuickAnswerUsec, kLogind, session_.c_str(),
                              kSessionInterface, "LockedHint", 'b', locked) < 0 ||
            !locked)
            return false;
        why = "the session is locked";
        return true;
    }

    void UserSeen() override { lockSignalled_ = false; }

    void RequestLock() override {
        if (lockCall_ != nullptr) return;  // one at a time
        sd_bus_message* call = nullptr;
        int r = sd_bus_message_new_method_call(bus_, &call, kLogind, session_.c_str(),
                                               kSessionInterface, "Lock");
        if (r >= 0) r = sd_bus_call_async(bus_, &lockCall_, call, &Logind::OnLockAnswer, this,
                                          5 * kQuickAnswerUsec);
        sd_bus_message_unref(call);
        if (r < 0) Note(std::string("cannot ask logind to lock the session: ") + std::strerror(-r));
    }


    bool Listen(sd_event* loop, std::string& whyNot) {
        int r = sd_bus_attach_event(bus_, loop, SD_EVENT_PRIORITY_NORMAL);
        if (r >= 0)
            r = sd_bus_match_signal(bus_, &lockSignal_, kLogind, session_.c_str(),
                                    kSessionInterface, "Lock", &Logind::OnLockSignal, this);
        if (r >= 0)
            r = sd_bus_match_signal(bus_, &unlockSignal_, kLogind, session_.c_str(),
                                    kSessionInterface, "Unlock", &Logind::OnUnlockSignal, this);
        if (r >= 0)
            r = sd_bus_match_signal(bus_, &propertiesSignal_, kLogind, session_.c_str(),
                                    "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                    &Logind::OnProperties, this);
        if (r < 0) {
            whyNot = std::string("cannot listen to logind: ") + std::strerror(-r);
            return false;
        }
        return true;
    }

  private:
    void Note(const std::string& line) {
        if (note_) note_(line);
    }

    // Only logind's own word: on the system bus any program may send a
    // signal to us directly.
    bool FromLogind(sd_bus_message* message) { return logind_.Sent(bus_, message); }

    void LockChanged(bool locked) {
        CoverChanged(locked, locked ? "the session locked" : "the session was unlocked");
    }

    static int OnLockSignal(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<Logind*>(data);
        if (!self->FromLogind(message)) return 0;
        self->lockSignalled_ = true;
        self->LockChanged(true);
        return 0;
    }

    static int OnUnlockSignal(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<Logind*>(data);
        if (!self->FromLogind(message)) return 0;
        self->lockSignalled_ = false;
        self->LockChanged(false);
        return 0;
    }

    static int OnProperties(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<Logind*>(data);
        int hint = 0;
        if (!self->FromLogind(message) ||
            !ChangedProperty(message, kSessionInterface, "LockedHint", 'b', hint))
            return 0;
        const bool locked = hint != 0;
        // Only a change of the hint counts: a repeat says nothing new.
        if (locked != self->lockedHint_) {
            self->lockedHint_ = locked;
            if (!locked) self->lockSignalled_ = false;
            self->LockChanged(locked);
        }
        return 0;
    }

    static int OnLockAnswer(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto* self = static_cast<Logind*>(data);
        self->lockCall_ = sd_bus_slot_unref(self->lockCall_);
        const sd_bus_error* error = sd_bus_message_get_error(reply);
        if (error != nullptr)
            self->Note(std::string("logind did not lock the session: ") +
                       (error->message ? error->message : error->name));
        return 0;
    }

    sd_bus* bus_;
    std::string session_;
    std::function<void(const std::string&)> note_;
    NameOwner logind_{kLogind};
    bool lockedHint_ = false;
    sd_bus_slot* lockSignal_ = nullptr;
    sd_bus_slot* unlockSignal_ = nullptr;
    bool lockSignalled_ = false;
    sd_bus_slot* propertiesSignal_ = nullptr;
    sd_bus_slot* lockCall_ = nullptr;
};

}  // namespace

std::unique_ptr<LogindGuard> OpenLogindLockGuard(sd_event* loop,
                                                 std::function<void(const std::string&)> note,
                                                 std::string& whyNot) {
    sd_bus* bus = nullptr;
    int r = sd_bus_open_system(&bus);
    if (r < 0) {
        whyNot = std::string("no system bus: ") + std::strerror(-r);
        return nullptr;
    }
    // "auto" is the caller's own session or, for a user service outside any
    // session, the user's display session.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    r = CallWithin(bus, 2 * kQuickAnswerUsec, kLogind, "/org/freedesktop/login1",
                   "org.freedesktop.login1.Manager", "GetSession", &reply, &error, "s", "auto");
    const char* path = nullptr;
    if (r >= 0) r = sd_bus_message_read(reply, "o", &path);
    if (r < 0 || path == nullptr) {
        whyNot = std::string("logind has no session for us: ") +
                 (sd_bus_error_is_set(&error) ? error.message : std::strerror(-r));
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_flush_close_unref(bus);
        return nullptr;
    }
    std::string session(path);
    sd_bus_message_unref(reply);
    auto guard = std::make_unique<Logind>(bus, std::move(session), std::move(note));
    if (!guard->Listen(loop, whyNot)) return nullptr;
    return guard;
}

}  // namespace glimmora::idle
