// Never start over a locked session: logind's LockedHint, which lock screens
// set while they show.
#include <systemd/sd-bus.h>

#include <cstring>

#include "desktop/idle/StartGuards.h"

namespace glimmora::idle {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";

class LogindLockGuard final : public StartGuard {
  public:
    LogindLockGuard(sd_bus* bus, std::string session) : bus_(bus), session_(std::move(session)) {}
    ~LogindLockGuard() override { sd_bus_flush_close_unref(bus_); }

    const char* Name() const override { return "logind"; }

    // Asked only when the session has gone idle, so a call each time costs
    // nothing while the user works, and is never stale.
    bool HoldsBack(std::string& why) override {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        int locked = 0;
        const int r = sd_bus_get_property_trivial(bus_, kLogind, session_.c_str(),
                                                  "org.freedesktop.login1.Session", "LockedHint",
                                                  &error, 'b', &locked);
        sd_bus_error_free(&error);
        // Where logind cannot answer now, it cannot say the session is locked.
        if (r < 0 || !locked) return false;
        why = "the session is locked";
        return true;
    }

  private:
    sd_bus* bus_;
    std::string session_;
};

}  // namespace

std::unique_ptr<StartGuard> OpenLogindLockGuard(std::string& whyNot) {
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
    r = sd_bus_call_method(bus, kLogind, "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "GetSession", &error, &reply, "s",
                           "auto");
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
    return std::make_unique<LogindLockGuard>(bus, std::move(session));
}

}  // namespace glimmora::idle
