#include <gtest/gtest.h>

#include "desktop/idle/x11/X11SaverRule.h"

namespace glimmora::idle {
namespace {

// A program's `xset s off` holds the saver back; the desktop's own setting
// (the server's saver off from the start) does not.
TEST(X11SaverSwitchedOff, TellsAProgramsRequestFromTheDesktopsSetting) {
    struct Case {
        int atStart, now;
        bool holds;
    };
    const Case cases[] = {
        {600, 600, false},
        {600, 0, true},    // xdg-screensaver suspend
        {0, 0, false},     // off for good by the desktop
        {0, 300, false},   // switched on later
        {600, 900, false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(X11SaverSwitchedOff(X11SaverState{c.atStart, c.now}, why), c.holds)
            << c.atStart << " " << c.now;
        EXPECT_EQ(why.empty(), !c.holds) << why;
    }
}

}  // namespace
}  // namespace glimmora::idle
