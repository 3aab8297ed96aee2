// The idle source of GNOME sessions: Mutter offers no Wayland idle protocol
// but an idle monitor on the session bus. One idle watch for the watched
// time, and a user-active watch each time the session goes idle; both fire
// as the WatchFired signal with the watch's id.
#include <systemd/sd-bus.h>

#include <cstring>

#include "desktop/idle/IdleSource.h"
#include "desktop/idle/bus/BusCall.h"
#include "desktop/idle/bus/BusDriver.h"
#include "desktop/idle/gnome/BusName.h"
#include "desktop/idle/gnome/MutterWatches.h"

namespace glimmora::idle {
namespace {

constexpr const char* busName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* objectPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* interfaceName = "org.gnome.Mutter.IdleMonitor";
// A monitor that does not answer within this is taken as gone: the daemon
// says so and ends rather than wait on it for ever.
constexpr uint64_t monitorAnswerUsec = 5 * 1000 * 1000;

class MutterIdleMonitor final : public IdleSource {
  public:
    MutterIdleMonitor(const IdleSourceContext& context, std::string owner)
        : bus_(sd_bus_ref(context.sessionBus)),
          listener_(context.listener),
          owner_(std::move(owner)) {}
    ~MutterIdleMonitor() override {
        sd_bus_slot_unref(fired_);
        sd_bus_slot_unref(ownerChanged_);
        // The monitor drops a client's watches when it leaves; a daemon that
        // stays on the bus after this (its tests) cleans up by itself.
        if (!lost_) {
            RemoveWatch(watches_.ActiveWatch());
            RemoveWatch(idleWatch_);
        }
        sd_bus_unref(bus_);
    }
    const char* Name() const override { return "mutter-idle-monitor"; }

    bool Start(unsigned idleMs, std::string& whyNot) {
        int result = sd_bus_match_signal(bus_, &fired_, owner_.c_str(), objectPath, interfaceName,
                                         "WatchFired", &MutterIdleMonitor::OnWatchFired, this);
        if (result >= 0)
            result = sd_bus_add_match(bus_, &ownerChanged_, NameOwnerChangedMatch(busName).c_str(),
                                      &MutterIdleMonitor::OnOwnerChanged, this);
        if (result < 0) {
            whyNot =
                std::string("cannot listen to GNOME's idle monitor: ") + std::strerror(-result);
            return false;
        }
        // Added after the matches: a watch that fires at once is not missed.
        idleWatch_ = AddIdleWatch(idleMs, whyNot);
        if (idleWatch_ == 0) return false;
        watches_.SetIdleWatch(idleWatch_);
        return true;
    }

  private:
    // The new watch's id, 0 with why on failure.
    uint32_t AddIdleWatch(uint64_t idleMs, std::string& why) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int result = CallWithin(bus_, monitorAnswerUsec, owner_.c_str(), objectPath,
                                      interfaceName, "AddIdleWatch", &reply, &error, "t", idleMs);
        return WatchId("AddIdleWatch", result, reply, error, why);
    }
    uint32_t AddUserActiveWatch(std::string& why) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int result = CallWithin(bus_, monitorAnswerUsec, owner_.c_str(), objectPath,
                                      interfaceName, "AddUserActiveWatch", &reply, &error, "");
        return WatchId("AddUserActiveWatch", result, reply, error, why);
    }
    // Reads the id from a watch's reply and frees both; 0 with why on failure.
    static uint32_t WatchId(const char* method, int result, sd_bus_message* reply,
                            sd_bus_error& error, std::string& why) {
        uint32_t id = 0;
        if (result >= 0) result = sd_bus_message_read(reply, "u", &id);
        if (result < 0 || id == 0) {
            why = std::string("GNOME's idle monitor refused ") + method + ": " +
                  (error.message ? error.message
                   : result < 0  ? std::strerror(-result)
                                 : "watch id 0");
            id = 0;
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return id;
    }

    void RemoveWatch(uint32_t id) {
        if (id == 0) return;
        // No reply awaited: nothing would change on either answer.
        sd_bus_call_method_async(bus_, nullptr, owner_.c_str(), objectPath, interfaceName,
                                 "RemoveWatch", nullptr, nullptr, "u", id);
        sd_bus_flush(bus_);
    }

    static int OnWatchFired(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<MutterIdleMonitor*>(data);
        // Only the monitor's own word: another client could send the signal
        // to us directly.
        const char* sender = sd_bus_message_get_sender(message);
        if (sender == nullptr || self->owner_ != sender) return 0;
        uint32_t id = 0;
        if (sd_bus_message_read(message, "u", &id) < 0) return 0;
        switch (self->watches_.Fired(id)) {
            case MutterWatches::Step::None:
                break;
            case MutterWatches::Step::Idle:
                // The watch for input first, so little input can slip past it.
                if (!self->WatchForInput()) return 0;
                self->listener_->OnIdle();
                break;
            case MutterWatches::Step::Active:
                self->listener_->OnActive();
                break;
            case MutterWatches::Step::ActiveThenIdle:
                self->listener_->OnActive();
                self->listener_->OnIdle();
                break;
        }
        return 0;
    }

    // False when the monitor refused: the source is lost then.
    bool WatchForInput() {
        std::string why;
        const uint32_t id = AddUserActiveWatch(why);
        if (id == 0) {
            Lose(why);
            return false;
        }
        watches_.SetActiveWatch(id);
        return true;
    }

    static int OnOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<MutterIdleMonitor*>(data);
        if (!FromBusDriver(message)) return 0;
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
        // Watches belong to the monitor that gave them: a new owner knows none.
        if (self->owner_ != (after ? after : ""))
            self->Lose("GNOME's idle monitor left the session bus");
        return 0;
    }

    void Lose(const std::string& why) {
        if (lost_) return;
        lost_ = true;
        sd_bus_slot_unref(fired_);
        fired_ = nullptr;
        listener_->OnLost(why);
    }

    sd_bus* bus_;
    IdleListener* listener_;
    std::string owner_;
    sd_bus_slot* fired_ = nullptr;
    sd_bus_slot* ownerChanged_ = nullptr;
    uint32_t idleWatch_ = 0;
    MutterWatches watches_;
    bool lost_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> OpenMutterIdleMonitor(const IdleSourceContext& context,
                                                  std::string& whyNot) {
    if (!context.sessionBus) {
        whyNot = "no session bus for GNOME's idle monitor";
        return nullptr;
    }
    std::string owner = BusNameOwner(context.sessionBus, busName, whyNot);
    if (owner.empty()) return nullptr;
    auto source = std::make_unique<MutterIdleMonitor>(context, std::move(owner));
    if (!source->Start(context.idleMs, whyNot)) return nullptr;
    return source;
}

}  // namespace glimmora::idle
