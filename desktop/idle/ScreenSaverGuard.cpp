// org.freedesktop.ScreenSaver: what browsers, video players, games and
// scripts call to keep the session awake, to start the saver or to lock.
//
// Where nobody owns the name (a plain window manager, a desktop without its
// own saver), glimmora-idle takes it and keeps the inhibitors itself, each
// under the cookie it handed out, and drops a client's inhibitors when the
// client leaves the bus. The name is taken allowing replacement, so a desktop
// saver started later still gets it; and glimmora-idle stays in the name's
// queue, so a program that took it and left gives it back rather than leave
// nobody to answer. What was held meanwhile stays held.
//
// The desktop's own owner (GNOME's proxy, which only queues) comes first:
// when anyone else waits in the name's queue, glimmora-idle hands the name
// over and queues behind it. Whenever the name goes to another owner, the
// inhibitors held here are passed on to it (Inhibit in glimmora-idle's
// name, given back when their client does or leaves), and still hold the
// saver back here.
//
// Where the desktop owns the name, its ActiveChanged(true) (its saver or lock
// screen showing) ends the saver; so does KDE's AboutToLock, which its
// locker sends as it starts to lock, a second or more before its lock screen
// shows and ActiveChanged(true) comes, while the lock already hides
// everything else.
//
// Where the desktop owns the name, the standard interface has no question for
// "is anything inhibiting?". The desktop honours its inhibitors in its own
// idle reports; here it is asked what can be asked: whether its own saver or
// locker is showing (GetActive), and, where a power manager offers it,
// whether anything inhibits (org.freedesktop.PowerManagement.Inhibit).
#include <systemd/sd-bus.h>

#include <systemd/sd-event.h>

#include <cstring>
#include <map>
#include <memory>

#include "desktop/idle/ScreenSaverInhibitors.h"
#include "desktop/idle/StartGuards.h"
#include "desktop/idle/bus/BusCall.h"
#include "desktop/idle/bus/BusDriver.h"
#include "desktop/idle/bus/NameOwner.h"

namespace glimmora::idle {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
// KDE's locker, beside it on the same object.
constexpr const char* kKdeInterface = "org.kde.screensaver";
// Applications call either path.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
// A desktop that does not answer within this holds nothing back.
constexpr uint64_t kDesktopAnswerUsec = 2 * 1000 * 1000;

// Every client's departure, in one rule: a rule per client would run into the
// bus's limit of match rules per connection, and later clients' inhibitors
// would then fail.
constexpr const char* kClientsLeaving =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg2=''";
// And their arrival: a desktop's proxy that starts late connects, then
// queues for the name, which the bus announces to nobody. After a client
// arrives the queue is looked at a few times, each twice as late as the one
// before (0.5 s to 32 s), since a busy machine may take a while between the
// connection and the queueing; each arrival starts the round over, without
// putting off a look already due.
// Each Inhibit looks too: an application's request should reach the
// desktop's own owner where one waits.
constexpr const char* kClientsArriving =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg1=''";
constexpr uint64_t kFirstQueueLookUsec = 500 * 1000;
constexpr int kQueueLooks = 7;

class Guard final : public ScreenSaverGuard {
  public:
    Guard(sd_bus* bus, ScreenSaverHooks hooks) : bus_(sd_bus_ref(bus)), hooks_(std::move(hooks)) {
        inhibitors_.OnNote(hooks_.note);
        inhibitors_.OnRemoved([this](uint32_t cookie) { TakeBackPassedOn(cookie); });
    }

    ~Guard() override {
        sd_event_source_disable_unref(queueLook_);
        for (auto& entry : passedOn_) sd_bus_slot_unref(entry.second.call);
        for (sd_bus_slot*& slot : slots_) slot = sd_bus_slot_unref(slot);
        if (owner_) sd_bus_release_name(bus_, kName);
        sd_bus_unref(bus_);
    }

    const char* Name() const override {
        return owner_ ? "org.freedesktop.ScreenSaver (ours)"
                      : "org.freedesktop.ScreenSaver (the desktop's)";
    }

    // Listens, exports the interface and asks for the name; false, with
    // whyNot, where the bus refused any of it.
    bool Serve(std::string& whyNot) {
        // The departures first, so no client that calls can leave unseen.
        int r = sd_bus_add_match(bus_, &slots_[0], kClientsLeaving, &Guard::OnNameOwnerChanged,
                                 this);
        if (r >= 0)
            r = sd_bus_match_signal(bus_, &slots_[1], kBusDriver, "/org/freedesktop/DBus",
                                    kBusDriver, "NameLost", &Guard::OnNameLost, this);
        if (r >= 0)
            r = sd_bus_match_signal(bus_, &slots_[2], kBusDriver, "/org/freedesktop/DBus",
                                    kBusDriver, "NameAcquired", &Guard::OnNameAcquired, this);
        if (r >= 0)
            r = sd_bus_add_match(bus_, &slots_[3], kClientsArriving, &Guard::OnClientArrived,
                                 this);
        // The desktop's saver saying it shows, where the name is the desktop's.
        if (r >= 0)
            r = sd_bus_match_signal(bus_, &slots_[4], kName, nullptr, kInterface,
                                    "ActiveChanged", &Guard::OnDesktopActive, this);
        if (r >= 0)
            r = sd_bus_match_signal(bus_, &slots_[7], kName, nullptr, kKdeInterface,
                                    "AboutToLock", &Guard::OnDesktopAboutToLock, this);
        for (int i = 0; i < 2 && r >= 0; ++i)
            r = sd_bus_add_object_vtable(bus_, &slots_[5 + i], kPaths[i], kInterface, kVtable,
                                         this);
        if (r < 0) {
            whyNot = std::string("cannot serve org.freedesktop.ScreenSaver: ") + std::strerror(-r);
            return false;
        }
        // Queued behind a desktop that owns it, it is ours once the desktop
        // lets go; a replacement later puts us back in the queue.
        r = sd_bus_request_name(bus_, kName, SD_BUS_NAME_ALLOW_REPLACEMENT | SD_BUS_NAME_QUEUE);
        owner_ = r > 0;
        // Someone may be waiting already.
        if (owner_) LookAtQueueSoon();
        return true;
    }

    bool HoldsBack(std::string& why) override {
        // What was asked of us holds whether or not the name is ours now.
        if (!inhibitors_.Table().Empty()) {
            why = inhibitors_.Table().Describe();
            return true;
        }
        return !owner_ && DesktopHoldsBack(why);
    }

    void AnnounceActive(bool active) override {
        if (!owner_) return;
        for (const char* path : kPaths)
            sd_bus_emit_signal(bus_, path, kInterface, "ActiveChanged", "b", active ? 1 : 0);
    }

  private:
    static const sd_bus_vtable kVtable[];

    void Note(const std::string& line) {
        if (hooks_.note) hooks_.note(line);
    }

    static Guard* Self(void* data) { return static_cast<Guard*>(data); }

    static int Reply(sd_bus_message* message, sd_bus_error* error,
                     const ScreenSaverInhibitors::Answer& answer, bool withCookie) {
        if (!answer.Ok())
            return sd_bus_error_set(error, answer.errorName, answer.errorMessage.c_str());
        return withCookie ? sd_bus_reply_method_return(message, "u", answer.cookie)
                          : sd_bus_reply_method_return(message, "");
    }

    // --- the calls ---------------------------------------------------------

    static int Inhibit(sd_bus_message* message, void* data, sd_bus_error* error) {
        const char* application = nullptr;
        const char* reason = nullptr;
        const int r = sd_bus_message_read(message, "ss", &application, &reason);
        if (r < 0) return r;
        const char* sender = sd_bus_message_get_sender(message);
        if (sender == nullptr)
            return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "the caller has no name");
        auto* self = Self(data);
        const int replied =
            Reply(message, error, self->inhibitors_.Inhibit(sender, application, reason), true);
        self->LookAtQueue();
        return replied;
    }

    static int UnInhibit(sd_bus_message* message, void* data, sd_bus_error* error) {
        auto* self = Self(data);
        uint32_t cookie = 0;
        const int r = sd_bus_message_read(message, "u", &cookie);
        if (r < 0) return r;
        const char* sender = sd_bus_message_get_sender(message);
        const auto answer = self->inhibitors_.UnInhibit(sender ? sender : "", cookie);
        const int replied = Reply(message, error, answer, false);
        if (answer.Ok() && self->inhibitors_.Table().Empty()) self->Changed();
        return replied;
    }

    static int GetActive(sd_bus_message* message, void* data, sd_bus_error*) {
        const auto& hooks = Self(data)->hooks_;
        return sd_bus_reply_method_return(message, "b",
                                          hooks.saverActive && hooks.saverActive() ? 1 : 0);
    }

    static int SetActive(sd_bus_message* message, void* data, sd_bus_error*) {
        const auto& hooks = Self(data)->hooks_;
        int active = 0;
        const int r = sd_bus_message_read(message, "b", &active);
        if (r < 0) return r;
        const bool done = hooks.setActive && hooks.setActive(active != 0);
        return sd_bus_reply_method_return(message, "b", done ? 1 : 0);
    }

    static int GetActiveTime(sd_bus_message* message, void* data, sd_bus_error*) {
        const auto& hooks = Self(data)->hooks_;
        return sd_bus_reply_method_return(message, "u",
                                          hooks.activeSeconds ? hooks.activeSeconds() : 0u);
    }

    static int GetSessionIdleTime(sd_bus_message* message, void* data, sd_bus_error*) {
        const auto& hooks = Self(data)->hooks_;
        return sd_bus_reply_method_return(
            message, "u", hooks.sessionIdleSeconds ? hooks.sessionIdleSeconds() : 0u);
    }

    static int SimulateUserActivity(sd_bus_message* message, void* data, sd_bus_error*) {
        const auto& hooks = Self(data)->hooks_;
        if (hooks.userActivity) hooks.userActivity();
        return sd_bus_reply_method_return(message, "");
    }

    static int Lock(sd_bus_message* message, void* data, sd_bus_error*) {
        const auto& hooks = Self(data)->hooks_;
        if (hooks.lock) hooks.lock();
        return sd_bus_reply_method_return(message, "");
    }

    // --- what the bus says ----------------------------------------------------

    static int OnNameOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = Self(data);
        if (!FromBusDriver(message)) return 0;
        const char* name = nullptr;
        const char* oldOwner = nullptr;
        const char* newOwner = nullptr;
        if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
        if (name[0] != ':' || (newOwner != nullptr && *newOwner != '\0')) return 0;
        if (self->inhibitors_.ClientLeft(name)) self->Changed();
        return 0;
    }

    static int OnNameLost(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = Self(data);
        const char* name = nullptr;
        if (!FromBusDriver(message) || sd_bus_message_read(message, "s", &name) < 0 ||
            std::strcmp(name, kName) != 0)
            return 0;
        self->owner_ = false;
        self->Note("another program took org.freedesktop.ScreenSaver; waiting to take it back, "
                   "keeping the " +
                   std::to_string(self->inhibitors_.Table().Size()) + " inhibitor(s) held");
        self->PassOn();
        // Still queued; asked again in case the bus dropped us from the queue.
        sd_bus_request_name_async(self->bus_, nullptr, kName,
                                  SD_BUS_NAME_ALLOW_REPLACEMENT | SD_BUS_NAME_QUEUE, nullptr,
                                  nullptr);
        self->Changed();
        return 0;
    }

    static int OnNameAcquired(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = Self(data);
        const char* name = nullptr;
        if (!FromBusDriver(message) || sd_bus_message_read(message, "s", &name) < 0 ||
            std::strcmp(name, kName) != 0 || self->owner_)
            return 0;
        self->owner_ = true;
        self->Note("org.freedesktop.ScreenSaver is ours again");
        self->TakeBackAllPassedOn();
        self->LookAtQueueSoon();
        self->Changed();
        return 0;
    }

    // --- name manners ---------------------------------------------------------

    static int OnClientArrived(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = Self(data);
        if (!FromBusDriver(message) || !self->owner_) return 0;
        self->LookAtQueueSoon();
        return 0;
    }

    // A new round of looks. A look already due sooner stays where it is: a bus
    // where clients come and go faster than the first look (a script polling
    // with gdbus) must not put every look off for ever.
    void LookAtQueueSoon() {
        queueLooksLeft_ = kQueueLooks;
        queueLookUsec_ = kFirstQueueLookUsec;
        if (LookDueWithin(kFirstQueueLookUsec)) return;
        ArmQueueLook();
    }

    bool LookDueWithin(uint64_t usec) const {
        if (queueLook_ == nullptr) return false;
        int enabled = SD_EVENT_OFF;
        uint64_t due = 0;
        uint64_t now = 0;
        return sd_event_source_get_enabled(queueLook_, &enabled) >= 0 && enabled != SD_EVENT_OFF &&
               sd_event_source_get_time(queueLook_, &due) >= 0 &&
               sd_event_now(sd_event_source_get_event(queueLook_), CLOCK_MONOTONIC, &now) >= 0 &&
               due <= now + usec;
    }

    void ArmQueueLook() {
        sd_event* loop = sd_bus_get_event(bus_);
        if (loop == nullptr) {
            LookAtQueue();
            return;
        }
        if (queueLook_ == nullptr) {
            if (sd_event_add_time_relative(loop, &queueLook_, CLOCK_MONOTONIC, queueLookUsec_, 0,
                                           &Guard::OnQueueLook, this) < 0)
                return;
        } else {
            sd_event_source_set_time_relative(queueLook_, queueLookUsec_);
        }
        sd_event_source_set_enabled(queueLook_, SD_EVENT_ONESHOT);
    }

    static int OnQueueLook(sd_event_source*, uint64_t, void* data) {
        auto* self = Self(data);
        self->LookAtQueue();
        if (self->owner_ && --self->queueLooksLeft_ > 0) {
            self->queueLookUsec_ *= 2;
            self->ArmQueueLook();
        }
        return 0;
    }

    // Anyone else in the queue is the desktop's own owner (or a program that
    // wants the name as much): the name goes to it.
    void LookAtQueue() {
        if (!owner_) return;
        sd_bus_message* reply = nullptr;
        const char* unique = nullptr;
        sd_bus_get_unique_name(bus_, &unique);
        bool others = false;
        if (CallWithin(bus_, kQuickAnswerUsec, kBusDriver, "/org/freedesktop/DBus", kBusDriver,
                       "ListQueuedOwners", &reply, nullptr, "s", kName) >= 0 &&
            sd_bus_message_enter_container(reply, 'a', "s") >= 0) {
            const char* queued = nullptr;
            while (sd_bus_message_read(reply, "s", &queued) > 0) {
                if (unique == nullptr || std::strcmp(queued, unique) != 0) others = true;
            }
        }
        sd_bus_message_unref(reply);
        if (!others) return;
        Note("another program waits for org.freedesktop.ScreenSaver; handing it over");
        // Released, then queued again behind it; NameLost passes the
        // inhibitors on.
        sd_bus_release_name(bus_, kName);
        sd_bus_request_name_async(bus_, nullptr, kName,
                                  SD_BUS_NAME_ALLOW_REPLACEMENT | SD_BUS_NAME_QUEUE, nullptr,
                                  nullptr);
    }

    // Each inhibitor held here, asked of the name's new owner in our name.
    void PassOn() {
        if (owner_) return;
        TakeBackAllPassedOn();
        const std::string to = CurrentOwner(bus_, kName);
        if (to.empty()) return;
        std::size_t passed = 0;
        inhibitors_.Table().ForEach([&](uint32_t cookie, const Inhibitor& inhibitor) {
            PassedOn& entry = passedOn_[cookie];
            entry.owner = to;
            entry.self = this;
            entry.cookie = cookie;
            if (sd_bus_call_method_async(bus_, &entry.call, to.c_str(), kPaths[0], kInterface,
                                         "Inhibit", &Guard::OnPassedOn, &entry, "ss",
                                         inhibitor.application.c_str(),
                                         inhibitor.reason.c_str()) >= 0)
                ++passed;
        });
        if (passed > 0)
            Note("passed " + std::to_string(passed) + " inhibitor(s) on to the new owner " + to);
    }

    static int OnPassedOn(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto* entry = static_cast<PassedOn*>(data);
        entry->call = sd_bus_slot_unref(entry->call);
        if (sd_bus_message_is_method_error(reply, nullptr) ||
            sd_bus_message_read(reply, "u", &entry->theirs) < 0) {
            entry->self->passedOn_.erase(entry->cookie);  // entry is gone from here
            return 0;
        }
        return 0;
    }

    // Our inhibitor COOKIE was let go: so is what it became elsewhere.
    void TakeBackPassedOn(uint32_t cookie) {
        auto it = passedOn_.find(cookie);
        if (it == passedOn_.end()) return;
        PassedOn& entry = it->second;
        if (entry.call != nullptr) {
            entry.call = sd_bus_slot_unref(entry.call);  // not answered yet: nothing to give back
        } else {
            sd_bus_call_method_async(bus_, nullptr, entry.owner.c_str(), kPaths[0], kInterface,
                                     "UnInhibit", nullptr, nullptr, "u", entry.theirs);
        }
        passedOn_.erase(it);
    }

    void TakeBackAllPassedOn() {
        while (!passedOn_.empty()) TakeBackPassedOn(passedOn_.begin()->first);
    }

    static int OnDesktopActive(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = Self(data);
        int active = 0;
        if (self->owner_ || !self->desktop_.Sent(self->bus_, message) ||
            sd_bus_message_read(message, "b", &active) < 0)
            return 0;
        self->CoverChanged(active != 0, active ? "the desktop's own screen saver started"
                                               : "the desktop's own screen saver ended");
        return 0;
    }

    static int OnDesktopAboutToLock(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = Self(data);
        if (self->owner_ || !self->desktop_.Sent(self->bus_, message)) return 0;
        self->CoverChanged(true, "the desktop is about to lock the screen");
        return 0;
    }

    // --- the desktop's ----------------------------------------------------------

    bool AskBool(const char* destination, const char* path, const char* interface,
                 const char* method) {
        sd_bus_message* reply = nullptr;
        int answer = 0;
        if (CallWithin(bus_, kDesktopAnswerUsec, destination, path, interface, method, &reply,
                       nullptr, "") >= 0 &&
            sd_bus_message_read(reply, "b", &answer) < 0)
            answer = 0;
        sd_bus_message_unref(reply);
        return answer != 0;
    }

    bool DesktopHoldsBack(std::string& why) {
        if (AskBool(kName, kPaths[0], kInterface, "GetActive")) {
            why = "the desktop's own screen saver is showing";
            return true;
        }
        if (AskBool("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
                    "org.freedesktop.PowerManagement.Inhibit", "HasInhibit")) {
            why = "an application inhibits the desktop's power management";
            return true;
        }
        return false;
    }

    // An inhibitor of ours asked of another owner: its cookie there once it
    // answers (call is the pending call until then).
    struct PassedOn {
        Guard* self = nullptr;
        uint32_t cookie = 0;
        std::string owner;
        sd_bus_slot* call = nullptr;
        uint32_t theirs = 0;
    };

    sd_bus* bus_;
    ScreenSaverHooks hooks_;
    bool owner_ = false;
    // The departures, NameLost, NameAcquired, the arrivals, the desktop's
    // ActiveChanged, the two objects, and KDE's AboutToLock.
    sd_bus_slot* slots_[8] = {};
    sd_event_source* queueLook_ = nullptr;
    int queueLooksLeft_ = 0;
    uint64_t queueLookUsec_ = kFirstQueueLookUsec;
    NameOwner desktop_{kName};
    std::map<uint32_t, PassedOn> passedOn_;
    ScreenSaverInhibitors inhibitors_;
};

const sd_bus_vtable Guard::kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", &Guard::Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", &Guard::UnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActive", "", "b", &Guard::GetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetActive", "b", "b", &Guard::SetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActiveTime", "", "u", &Guard::GetActiveTime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSessionIdleTime", "", "u", &Guard::GetSessionIdleTime,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SimulateUserActivity", "", "", &Guard::SimulateUserActivity,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Lock", "", "", &Guard::Lock, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ActiveChanged", "b", 0),
    SD_BUS_VTABLE_END};

}  // namespace

std::unique_ptr<ScreenSaverGuard> OpenScreenSaverGuard(sd_bus* sessionBus, ScreenSaverHooks hooks,
                                                       std::string& whyNot) {
    if (sessionBus == nullptr) {
        whyNot = "no session bus";
        return nullptr;
    }
    auto guard = std::make_unique<Guard>(sessionBus, std::move(hooks));
    if (!guard->Serve(whyNot)) return nullptr;
    return guard;
}

}  // namespace glimmora::idle
