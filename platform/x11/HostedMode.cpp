/*
 * Sorts the setting by exact text, so "01" or "true" comes out as Unreadable rather than On.
 */
#include "platform/x11/HostedMode.h"

#include <cstring>

namespace glimmora::x11 {

HostedSetting ReadHostedSetting(const char* value) {
    if (value == nullptr || value[0] == '\0' || std::strcmp(value, "0") == 0) {
        return HostedSetting::Off;
    }
    if (std::strcmp(value, kHostedOn) == 0) return HostedSetting::On;
    return HostedSetting::Unreadable;
}

}  // namespace glimmora::x11
