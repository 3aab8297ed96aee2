// The start guards glimmora-idle brings itself (GNOME's lives with the GNOME
// source): org.freedesktop.ScreenSaver inhibitors and logind's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/idle/IdleSource.h"

namespace glimmora::idle {

// What org.freedesktop.ScreenSaver's callers may ask of the daemon, where the
// name is ours.
struct ScreenSaverHooks {
    std::function<bool()> saverActive;                  // GetActive
    std::function<std::uint32_t()> activeSeconds;       // GetActiveTime
    std::function<std::uint32_t()> sessionIdleSeconds;  // GetSessionIdleTime
    // SetActive: true starts the saver now, false ends it; whether the saver
    // is then as asked.
    std::function<bool(bool)> setActive;
    std::function<void()> userActivity;  // SimulateUserActivity: as input
    std::function<void()> lock;          // Lock
    // One line for --verbose about each inhibitor taken or released.
    std::function<void(const std::string&)> note;
};

class ScreenSaverGuard : public StartGuard {
  public:
    // The saver started or ended: announced as ActiveChanged where the name
    // is ours.
    virtual void AnnounceActive(bool active) = 0;
};

// Where nobody owns org.freedesktop.ScreenSaver on the session bus, takes the
// name (allowing replacement) and keeps the inhibitors applications ask it
// for; where the desktop owns it, waits in the name's queue and asks the
// desktop. Null, with one line in whyNot, where there is no session bus.
std::unique_ptr<ScreenSaverGuard> OpenScreenSaverGuard(sd_bus* sessionBus, ScreenSaverHooks hooks,
                                                       std::string& whyNot);

class LogindGuard : public StartGuard {
  public:
    // Asks logind to lock the session; the desktop's own locker then shows.
    virtual void RequestLock() = 0;
    // Input was seen: a lock that logind announced but no locker marked
    // (LockedHint) no longer holds the saver back.
    virtual void UserSeen() = 0;
};

// Holds back while logind says the session is locked (LockedHint), and says
// the screen is covered when it locks (the session's Lock signal, LockedHint
// turning true) and no longer when LockedHint turns false. Null, with one
// line in whyNot, where logind cannot be asked. note gets lines for --verbose.
std::unique_ptr<LogindGuard> OpenLogindLockGuard(sd_event* loop,
                                                 std::function<void(const std::string&)> note,
                                                 std::string& whyNot);

}  // namespace glimmora::idle
