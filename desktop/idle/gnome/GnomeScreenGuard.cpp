// GNOME covers the screen itself: its screen shield (org.gnome.ScreenSaver,
// which the shell owns) comes up when it blanks and when it locks, and
// Mutter switches the monitors off (DisplayConfig's PowerSaveMode). While
// either holds, nothing of ours should show; when either comes, the daemon
// ends its saver at once.
//
// Both are asked by their well-known names, which simply answer "no such
// service" outside GNOME.
#include <systemd/sd-bus.h>

#include <cstring>

#include "desktop/idle/IdleSource.h"
#include "desktop/idle/bus/BusCall.h"
#include "desktop/idle/bus/NameOwner.h"
#include "desktop/idle/bus/Properties.h"

namespace glimmora::idle {
namespace {

constexpr const char* kShieldName = "org.gnome.ScreenSaver";
constexpr const char* kShieldPath = "/org/gnome/ScreenSaver";
constexpr const char* kDisplayName = "org.gnome.Mutter.DisplayConfig";
constexpr const char* kDisplayPath = "/org/gnome/Mutter/DisplayConfig";

// Works in two ways: HoldsBack asks GNOME afresh when called, while the signals set up by Listen
// report changes through CoverChanged. monitorsOff_ serves the signals alone; HoldsBack does not
// look at it.
class GnomeScreenGuard final : public StartGuard {
  public:
    explicit GnomeScreenGuard(sd_bus* bus) : bus_(sd_bus_ref(bus)) {}
    ~GnomeScreenGuard() override {
        // Dropping the slots ends the matches, whose callbacks hold a bare pointer to this object.
        for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
        sd_bus_unref(bus_);
    }

    const char* Name() const override { return "GNOME's screen"; }

    // Can block for about two seconds, one per question, when neither is answered. A question that
    // fails counts as no, so a desktop without these services is not held back here. why is
    // written only with a true answer.
    bool HoldsBack(std::string& why) override {
        sd_bus_message* reply = nullptr;
        int active = 0;
        if (CallWithin(bus_, kQuickAnswerUsec, kShieldName, kShieldPath, kShieldName, "GetActive",
                       &reply, nullptr, "") >= 0 &&
            sd_bus_message_read(reply, "b", &active) >= 0 && active) {
            why = "GNOME's screen shield is up (its blank or its lock)";
        }
        sd_bus_message_unref(reply);
        // The shield settles it, so the monitors are asked only when it is down.
        if (active) return true;
        int mode = 0;
        if (PowerSaveMode(mode) && mode != 0) {
            why = "the monitors are switched off (power saving)";
            return true;
        }
        return false;
    }

    // Hands this to the callbacks as their data, so the object must stay at its address. If the
    // second match fails, the destructor releases the first.
    bool Listen(std::string& whyNot) {
        int r = sd_bus_match_signal(bus_, &slots_[0], kShieldName, kShieldPath, kShieldName,
                                    "ActiveChanged", &GnomeScreenGuard::OnShield, this);
        if (r >= 0)
            r = sd_bus_match_signal(bus_, &slots_[1], kDisplayName, kDisplayPath,
                                    "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                    &GnomeScreenGuard::OnDisplay, this);
        if (r < 0) {
            whyNot = std::string("cannot listen to GNOME's screen: ") + std::strerror(-r);
            return false;
        }
        return true;
    }

  private:
    bool PowerSaveMode(int& mode) {
        return GetPropertyWithin(bus_, kQuickAnswerUsec, kDisplayName, kDisplayPath, kDisplayName,
                                 "PowerSaveMode", 'i', mode) >= 0;
    }

    static int OnShield(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<GnomeScreenGuard*>(data);
        int active = 0;
        // The sender is checked before the body is read; a signal that fails either test changes
        // nothing.
        if (!self->shield_.Sent(self->bus_, message) ||
            sd_bus_message_read(message, "b", &active) < 0)
            return 0;
        self->CoverChanged(active != 0, active ? "GNOME blanked or locked the screen"
                                               : "GNOME's screen shield went down");
        return 0;
    }

    static int OnDisplay(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<GnomeScreenGuard*>(data);
        int mode = 0;
        if (!self->display_.Sent(self->bus_, message) ||
            !ChangedProperty(message, kDisplayName, "PowerSaveMode", 'i', mode))
            return 0;
        const bool off = mode != 0;
        // Only a change between zero and non-zero is passed on: modes 0, 1, 3, 0 give two reports,
        // off at the 1 and on at the last 0.
        if (off != self->monitorsOff_) {
            self->monitorsOff_ = off;
            self->CoverChanged(off, off ? "the monitors were switched off"
                                        : "the monitors were switched on");
        }
        return 0;
    }

    sd_bus* bus_;
    // Null until Listen fills them, which lets the destructor run after a failed Listen.
    sd_bus_slot* slots_[2] = {};
    // One for each name, since the two need not belong to the same program.
    NameOwner shield_{kShieldName};
    NameOwner display_{kDisplayName};
    bool monitorsOff_ = false;
};

}  // namespace

// Does not test whether GNOME runs: the guard is made wherever both matches can be set, and
// HoldsBack finds out when it asks.
std::unique_ptr<StartGuard> OpenGnomeScreenGuard(sd_bus* sessionBus, std::string& whyNot) {
    if (!sessionBus) {
        whyNot = "no session bus for GNOME's screen";
        return nullptr;
    }
    auto guard = std::make_unique<GnomeScreenGuard>(sessionBus);
    if (!guard->Listen(whyNot)) return nullptr;
    return guard;
}

}  // namespace glimmora::idle
