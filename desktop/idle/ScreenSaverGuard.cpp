// org.freedesktop.ScreenSaver: what browsers, video players and presentation
// programs call to keep the session awake.
//
// Where nobody owns the name (a plain window manager, a desktop without its
// own saver), glimmora-idle takes it and keeps the inhibitors itself, each
// under the cookie it handed out, and drops a client's inhibitors when the
// client leaves the bus. The name is taken allowing replacement, so a desktop
// saver started later still gets it.
//
// Where the desktop owns the name, the standard interface has no question for
// "is anything inhibiting?". The desktop honours its inhibitors in its own
// idle reports; here it is asked what can be asked: whether its own saver or
// locker is showing (GetActive), and, where a power manager offers it,
// whether anything inhibits (org.freedesktop.PowerManagement.Inhibit).
#include <systemd/sd-bus.h>

#include <cstring>
#include <map>

#include "desktop/idle/InhibitorTable.h"
#include "desktop/idle/StartGuards.h"

namespace glimmora::idle {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
// Applications call either path.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
// A desktop that does not answer within this holds nothing back.
constexpr uint64_t kDesktopAnswerUsec = 2 * 1000 * 1000;

class ScreenSaverGuard final : public StartGuard {
  public:
    ScreenSaverGuard(sd_bus* bus, std::function<bool()> saverActive,
                     std::function<void(const std::string&)> note)
        : bus_(sd_bus_ref(bus)), saverActive_(std::move(saverActive)), note_(std::move(note)) {}

    ~ScreenSaverGuard() override {
        StopServing();
        sd_bus_slot_unref(nameLost_);
        if (owner_) sd_bus_release_name(bus_, kName);
        sd_bus_unref(bus_);
    }

    const char* Name() const override {
        return owner_ ? "org.freedesktop.ScreenSaver (ours)"
                      : "org.freedesktop.ScreenSaver (the desktop's)";
    }

    // Exports the interface and asks for the name: true where it is ours.
    bool Serve(std::string& whyNot) {
        for (int i = 0; i < 2; ++i) {
            const int r =
                sd_bus_add_object_vtable(bus_, &objects_[i], kPaths[i], kInterface, kVtable, this);
            if (r < 0) {
                whyNot = std::string("cannot export ") + kPaths[i] + ": " + std::strerror(-r);
                StopServing();
                return false;
            }
        }
        const int r = sd_bus_request_name(bus_, kName, SD_BUS_NAME_ALLOW_REPLACEMENT);
        if (r < 0) {
            StopServing();
            return false;
        }
        owner_ = true;
        sd_bus_match_signal(bus_, &nameLost_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameLost", &ScreenSaverGuard::OnNameLost,
                            this);
        return true;
    }

    bool HoldsBack(std::string& why) override {
        if (owner_) {
            if (table_.Empty()) return false;
            why = table_.Describe();
            return true;
        }
        return DesktopHoldsBack(why);
    }

  private:
    static const sd_bus_vtable kVtable[];

    void Note(const std::string& line) {
        if (note_) note_(line);
    }

    void StopServing() {
        for (sd_bus_slot*& slot : objects_) slot = sd_bus_slot_unref(slot);
        for (auto& watch : clients_) sd_bus_slot_unref(watch.second);
        clients_.clear();
    }

    // --- ours: the inhibitors by cookie -------------------------------------

    static int Inhibit(sd_bus_message* message, void* data, sd_bus_error* error) {
        auto* self = static_cast<ScreenSaverGuard*>(data);
        const char* application = nullptr;
        const char* reason = nullptr;
        const int r = sd_bus_message_read(message, "ss", &application, &reason);
        if (r < 0) return r;
        const char* sender = sd_bus_message_get_sender(message);
        if (sender == nullptr)
            return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "the caller has no name");
        if (!self->WatchClient(sender)) {
            return sd_bus_error_set(error, SD_BUS_ERROR_NAME_HAS_NO_OWNER,
                                    "the caller left the bus");
        }
        const uint32_t cookie = self->table_.Add(sender, application, reason);
        if (cookie == 0) {
            return sd_bus_error_setf(error, SD_BUS_ERROR_LIMITS_EXCEEDED,
                                     "at most %zu inhibitors per client",
                                     InhibitorTable::kMostPerClient);
        }
        self->Note("inhibited by " + std::string(sender) + " (" + application + ": " + reason +
                   "), cookie " + std::to_string(cookie));
        return sd_bus_reply_method_return(message, "u", cookie);
    }

    static int UnInhibit(sd_bus_message* message, void* data, sd_bus_error* error) {
        auto* self = static_cast<ScreenSaverGuard*>(data);
        uint32_t cookie = 0;
        const int r = sd_bus_message_read(message, "u", &cookie);
        if (r < 0) return r;
        const char* sender = sd_bus_message_get_sender(message);
        const std::string client = sender ? sender : "";
        switch (self->table_.Remove(cookie, client)) {
            case InhibitorTable::RemoveResult::Unknown:
                return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS,
                                         "no inhibitor with cookie %u", cookie);
            case InhibitorTable::RemoveResult::NotOwner:
                return sd_bus_error_setf(error, SD_BUS_ERROR_ACCESS_DENIED,
                                         "cookie %u belongs to another client", cookie);
            case InhibitorTable::RemoveResult::Removed:
                break;
        }
        self->Note("uninhibited by " + client + ", cookie " + std::to_string(cookie));
        if (self->table_.CountOf(client) == 0) self->UnwatchClient(client);
        const int replied = sd_bus_reply_method_return(message, "");
        if (self->table_.Empty()) self->Changed();
        return replied;
    }

    static int GetActive(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<ScreenSaverGuard*>(data);
        const int active = self->saverActive_ && self->saverActive_() ? 1 : 0;
        return sd_bus_reply_method_return(message, "b", active);
    }

    // Follows the client's unique name, so its inhibitors go when it does.
    bool WatchClient(const std::string& client) {
        if (clients_.count(client) != 0) return true;
        const std::string rule =
            "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
            "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
            client + "'";
        sd_bus_slot* slot = nullptr;
        if (sd_bus_add_match(bus_, &slot, rule.c_str(), &ScreenSaverGuard::OnNameOwnerChanged,
                             this) < 0) {
            return false;
        }
        // It may have gone before the match was in place: then no signal
        // would ever come for it.
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int r = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "GetNameOwner", &error, &reply,
                                         "s", client.c_str());
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        if (r < 0) {
            sd_bus_slot_unref(slot);
            return false;
        }
        clients_[client] = slot;
        return true;
    }

    void UnwatchClient(const std::string& client) {
        auto it = clients_.find(client);
        if (it == clients_.end()) return;
        sd_bus_slot_unref(it->second);
        clients_.erase(it);
    }

    static int OnNameOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<ScreenSaverGuard*>(data);
        const char* name = nullptr;
        const char* oldOwner = nullptr;
        const char* newOwner = nullptr;
        if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
        if (newOwner != nullptr && *newOwner != '\0') return 0;
        const std::string client(name);
        const std::size_t dropped = self->table_.DropClient(client);
        // The slot that called us goes last, after its last use.
        self->UnwatchClient(client);
        if (dropped > 0) {
            self->Note(client + " left the bus; dropped its " + std::to_string(dropped) +
                       " inhibitor(s)");
            if (self->table_.Empty()) self->Changed();
        }
        return 0;
    }

    // A desktop saver that starts later takes the name over; from then on it
    // is the one to ask.
    static int OnNameLost(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<ScreenSaverGuard*>(data);
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0 || std::strcmp(name, kName) != 0) return 0;
        self->Note("the desktop took org.freedesktop.ScreenSaver over; asking it from now on");
        self->owner_ = false;
        self->StopServing();
        self->nameLost_ = sd_bus_slot_unref(self->nameLost_);
        self->table_ = InhibitorTable();
        self->Changed();
        return 0;
    }

    // --- the desktop's ----------------------------------------------------------

    bool AskBool(const char* destination, const char* path, const char* interface,
                 const char* method) {
        sd_bus_message* call = nullptr;
        sd_bus_message* reply = nullptr;
        int answer = 0;
        if (sd_bus_message_new_method_call(bus_, &call, destination, path, interface, method) >=
                0 &&
            sd_bus_call(bus_, call, kDesktopAnswerUsec, nullptr, &reply) >= 0) {
            if (sd_bus_message_read(reply, "b", &answer) < 0) answer = 0;
        }
        sd_bus_message_unref(call);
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
    std::function<bool()> saverActive_;
    std::function<void(const std::string&)> note_;
    bool owner_ = false;
    sd_bus_slot* objects_[2] = {nullptr, nullptr};
    sd_bus_slot* nameLost_ = nullptr;
    std::map<std::string, sd_bus_slot*> clients_;
    InhibitorTable table_;
};

const sd_bus_vtable ScreenSaverGuard::kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", &ScreenSaverGuard::Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", &ScreenSaverGuard::UnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActive", "", "b", &ScreenSaverGuard::GetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

}  // namespace

std::unique_ptr<StartGuard> OpenScreenSaverGuard(sd_bus* sessionBus,
                                                 std::function<bool()> saverActive,
                                                 std::function<void(const std::string&)> note,
                                                 std::string& whyNot) {
    if (sessionBus == nullptr) {
        whyNot = "no session bus";
        return nullptr;
    }
    auto guard =
        std::make_unique<ScreenSaverGuard>(sessionBus, std::move(saverActive), std::move(note));
    if (!guard->Serve(whyNot) && !whyNot.empty()) return nullptr;
    // Not served because the desktop owns the name: the guard asks the desktop.
    return guard;
}

}  // namespace glimmora::idle
