// X key symbols as virtual-key codes, and which presses are system keys.
#include <gtest/gtest.h>

#include "platform/linux_desktop/KeyMap.h"  // with the key symbols (XHeaders.h)

namespace {

using glimmora::linux_desktop::IsSystemKey;
using glimmora::linux_desktop::VirtualKeyOf;

TEST(KeyMap, GivesTheVirtualKeyCodes) {
    struct Case {
        KeySym symbol;
        unsigned key;
    } cases[] = {
        {XK_a, 'A'},        {XK_Z, 'Z'},          {XK_0, '0'},       {XK_9, '9'},
        {XK_space, 0x20},   {XK_Return, 0x0D},    {XK_Escape, 0x1B}, {XK_Tab, 0x09},
        {XK_Shift_L, 0x10}, {XK_Control_R, 0x11}, {XK_Alt_L, 0x12},  {XK_F1, 0x70},
        {XK_F12, 0x7B},     {XK_Left, 0x25},      {XK_Down, 0x28},   {XK_KP_5, 0x65},
        {XK_Delete, 0x2E},  {XK_dead_acute, 0},   {NoSymbol, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.symbol), c.key) << c.symbol;
}

TEST(KeyMap, AltCombinationsAltItselfAndF10AreSystemKeys) {
    EXPECT_TRUE(IsSystemKey(XK_a, Mod1Mask));
    EXPECT_TRUE(IsSystemKey(XK_Alt_L, 0));
    EXPECT_TRUE(IsSystemKey(XK_Alt_R, 0));
    EXPECT_TRUE(IsSystemKey(XK_F10, 0));
    EXPECT_FALSE(IsSystemKey(XK_a, 0));
    EXPECT_FALSE(IsSystemKey(XK_a, ShiftMask | ControlMask));
    EXPECT_FALSE(IsSystemKey(XK_F9, 0));
}

}  // namespace
