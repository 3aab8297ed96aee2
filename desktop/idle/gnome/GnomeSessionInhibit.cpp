// GNOME's session manager keeps the applications' requests to stay awake
// (a video playing, a presentation); the idle flag among them holds the
// saver back. The daemon asks when the session goes idle; the manager's
// signals say when the flags may have changed, so a session that is still
// idle is looked at again once the request is gone.
//
// It is asked by its well-known name, never by the unique name of the one
// running at start: a session manager that starts later, or starts again
// after a crash, is the one asked. Where none runs, the bus says so at once.
#include <systemd/sd-bus.h>

#include <cstring>
#include <vector>

#include "desktop/idle/IdleSource.h"
#include "desktop/idle/bus/BusCall.h"

namespace glimmora::idle {
namespace {

constexpr const char* busName = "org.gnome.SessionManager";
constexpr const char* objectPath = "/org/gnome/SessionManager";
constexpr const char* interfaceName = "org.gnome.SessionManager";
// The session manager's inhibit flag for "the session is idle".
constexpr uint32_t inhibitIdle = 8;

class GnomeSessionInhibit final : public StartGuard {
  public:
    explicit GnomeSessionInhibit(sd_bus* bus) : bus_(sd_bus_ref(bus)) {}
    ~GnomeSessionInhibit() override {
        for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
        sd_bus_unref(bus_);
    }
    const char* Name() const override { return "org.gnome.SessionManager"; }

    bool HoldsBack(std::string& why) override {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int inhibited = 0;
        int result = CallWithin(bus_, kQuickAnswerUsec, busName, objectPath, interfaceName,
                                "IsInhibited", &reply, &error, "u", inhibitIdle);
        if (result >= 0) result = sd_bus_message_read(reply, "b", &inhibited);
        if (sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
            sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER)) {
            inhibited = 0;  // no GNOME session here, or not yet
        } else if (result < 0) {
            // A session manager that cannot answer is not a reason to
            // hold the saver back for good.
            why = std::string("GNOME's session manager did not answer: ") +
                  (error.message ? error.message : std::strerror(-result));
            inhibited = 0;
        } else if (inhibited) {
            why = "an application asked GNOME's session to stay awake";
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return inhibited != 0;
    }

    bool Listen(std::string& whyNot) {
        // The flags are a property; older managers announce only inhibitors
        // added and removed. Any of these may have changed the answer.
        const char* properties = "org.freedesktop.DBus.Properties";
        struct {
            const char* interfaceName;
            const char* member;
        } const signals[] = {
            {properties, "PropertiesChanged"},
            {interfaceName, "InhibitorAdded"},
            {interfaceName, "InhibitorRemoved"},
        };
        for (const auto& signal : signals) {
            sd_bus_slot* slot = nullptr;
            const int result =
                sd_bus_match_signal(bus_, &slot, busName, objectPath, signal.interfaceName,
                                    signal.member, &GnomeSessionInhibit::OnSignal, this);
            if (result < 0) {
                whyNot = std::string("cannot listen to GNOME's session manager: ") +
                         std::strerror(-result);
                return false;
            }
            slots_.push_back(slot);
        }
        return true;
    }

  private:
    static int OnSignal(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<GnomeSessionInhibit*>(data);
        if (sd_bus_message_is_signal(message, "org.freedesktop.DBus.Properties",
                                     "PropertiesChanged") &&
            !ChangesInhibitedActions(message))
            return 0;
        self->Changed();
        return 0;
    }

    // Whether a PropertiesChanged names InhibitedActions among the changed
    // or the invalidated properties of the manager's interface.
    static bool ChangesInhibitedActions(sd_bus_message* message) {
        const char* changedInterface = nullptr;
        if (sd_bus_message_read(message, "s", &changedInterface) < 0 ||
            std::strcmp(changedInterface, interfaceName) != 0)
            return false;
        bool named = false;
        if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) return false;
        while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
            const char* property = nullptr;
            if (sd_bus_message_read(message, "s", &property) < 0) return false;
            named = named || std::strcmp(property, "InhibitedActions") == 0;
            if (sd_bus_message_skip(message, "v") < 0 || sd_bus_message_exit_container(message) < 0)
                return false;
        }
        if (sd_bus_message_exit_container(message) < 0) return named;
        if (sd_bus_message_enter_container(message, 'a', "s") < 0) return named;
        const char* property = nullptr;
        while (sd_bus_message_read(message, "s", &property) > 0)
            named = named || std::strcmp(property, "InhibitedActions") == 0;
        return named;
    }

    sd_bus* bus_;
    std::vector<sd_bus_slot*> slots_;
};

}  // namespace

std::unique_ptr<StartGuard> OpenGnomeSessionInhibit(sd_bus* sessionBus, std::string& whyNot) {
    if (!sessionBus) {
        whyNot = "no session bus for GNOME's session manager";
        return nullptr;
    }
    auto guard = std::make_unique<GnomeSessionInhibit>(sessionBus);
    if (!guard->Listen(whyNot)) return nullptr;
    return guard;
}

}  // namespace glimmora::idle
