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
// Where the desktop owns the name, the standard interface has no question for
// "is anything inhibiting?". The desktop honours its inhibitors in its own
// idle reports; here it is asked what can be asked: whether its own saver or
// locker is showing (GetActive), and, where a power manager offers it,
// whether anything inhibits (org.freedesktop.PowerManagement.Inhibit).
#include <systemd/sd-bus.h>

#include <cstring>

#include "desktop/idle/ScreenSaverInhibitors.h"
#include "desktop/idle/StartGuards.h"
#include "desktop/idle/bus/BusCall.h"
#include "desktop/idle/bus/BusDriver.h"

namespace glimmora::idle {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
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

class Guard final : public ScreenSaverGuard {
  public:
    Guard(sd_bus* bus, ScreenSaverHooks hooks) : bus_(sd_bus_ref(bus)), hooks_(std::move(hooks)) {
        inhibitors_.OnNote(hooks_.note);
    }

    ~Guard() override {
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
        for (int i = 0; i < 2 && r >= 0; ++i)
            r = sd_bus_add_object_vtable(bus_, &slots_[3 + i], kPaths[i], kInterface, kVtable,
                                         this);
        if (r < 0) {
            whyNot = std::string("cannot serve org.freedesktop.ScreenSaver: ") + std::strerror(-r);
            return false;
        }
        // Queued behind a desktop that owns it, it is ours once the desktop
        // lets go; a replacement later puts us back in the queue.
        r = sd_bus_request_name(bus_, kName, SD_BUS_NAME_ALLOW_REPLACEMENT | SD_BUS_NAME_QUEUE);
        owner_ = r > 0;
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
        return Reply(message, error, Self(data)->inhibitors_.Inhibit(sender, application, reason),
                     true);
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
        self->Changed();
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

    sd_bus* bus_;
    ScreenSaverHooks hooks_;
    bool owner_ = false;
    // The departures, NameLost, NameAcquired, and the two objects.
    sd_bus_slot* slots_[5] = {};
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
