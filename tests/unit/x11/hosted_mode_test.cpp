/*
 * Runs a table of raw setting texts through ReadHostedSetting: null, empty and "0" mean Off, only
 * the exact text "1" means On, and near misses such as "01" or "1 " are Unreadable, neither
 * trimmed nor read as numbers.
 */
#include "platform/x11/HostedMode.h"

#include <gtest/gtest.h>

namespace glimmora::x11 {
namespace {

struct SettingCase {
    const char* value;  // null: unset
    HostedSetting expected;
};

TEST(HostedMode, OnlyOneHostsAndOddValuesAreToldApart) {
    const SettingCase cases[] = {
        {nullptr, HostedSetting::Off},      {"", HostedSetting::Off},
        {"0", HostedSetting::Off},          {"1", HostedSetting::On},
        {"yes", HostedSetting::Unreadable}, {"true", HostedSetting::Unreadable},
        {"01", HostedSetting::Unreadable},  {"1 ", HostedSetting::Unreadable},
        {" 1", HostedSetting::Unreadable},  {"2", HostedSetting::Unreadable},
        {"00", HostedSetting::Unreadable},
    };
    for (const SettingCase& c : cases) {
        EXPECT_EQ(ReadHostedSetting(c.value), c.expected) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
}  // namespace glimmora::x11
