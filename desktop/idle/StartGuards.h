// The start guards glimmora-idle brings itself (GNOME's lives with the GNOME
// source): org.freedesktop.ScreenSaver inhibitors and logind's lock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/idle/IdleSource.h"

namespace glimmora::idle {

// Where nobody owns org.freedesktop.ScreenSaver on the session bus, takes the
// name and keeps the inhibitors applications ask it for; where the desktop
// owns it, asks the desktop. saverActive answers the service's GetActive.
// Null, with one line in whyNot, where there is no session bus.
// note gets one line for --verbose about each inhibitor taken or released.
std::unique_ptr<StartGuard> OpenScreenSaverGuard(sd_bus* sessionBus,
                                                 std::function<bool()> saverActive,
                                                 std::function<void(const std::string&)> note,
                                                 std::string& whyNot);

// Holds back while logind says the session is locked (LockedHint). Null, with
// one line in whyNot, where logind cannot be asked.
std::unique_ptr<StartGuard> OpenLogindLockGuard(std::string& whyNot);

}  // namespace glimmora::idle
