// Key symbols as virtual-key codes, and which presses are system keys. The
// map writes the symbols' numbers out itself; every key it knows is checked
// here in X's names (what XLookupKeysym gives) and in xkbcommon's (what the
// Wayland keyboard gives), so a mistyped number shows.
#include <gtest/gtest.h>

// After gtest: X.h (for NoSymbol) defines short names such as None.
#include <X11/X.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdint>

#include "platform/linux_desktop/KeyMap.h"

namespace {

using glimmora::linux_desktop::IsSystemKey;
using glimmora::linux_desktop::VirtualKeyOf;

struct Case {
    unsigned long x;  // X's KeySym
    unsigned xkb;     // xkbcommon's xkb_keysym_t
    unsigned key;
};

constexpr Case kCases[] = {
    // Ranges: their ends and a symbol inside.
    {XK_a, XKB_KEY_a, 'A'},
    {XK_m, XKB_KEY_m, 'M'},
    {XK_z, XKB_KEY_z, 'Z'},
    {XK_A, XKB_KEY_A, 'A'},
    {XK_Z, XKB_KEY_Z, 'Z'},
    {XK_0, XKB_KEY_0, '0'},
    {XK_9, XKB_KEY_9, '9'},
    {XK_KP_0, XKB_KEY_KP_0, 0x60},
    {XK_KP_5, XKB_KEY_KP_5, 0x65},
    {XK_KP_9, XKB_KEY_KP_9, 0x69},
    {XK_F1, XKB_KEY_F1, 0x70},
    {XK_F10, XKB_KEY_F10, 0x79},
    {XK_F12, XKB_KEY_F12, 0x7B},
    {XK_F24, XKB_KEY_F24, 0x87},
    // Every single key of the table.
    {XK_BackSpace, XKB_KEY_BackSpace, 0x08},
    {XK_Tab, XKB_KEY_Tab, 0x09},
    {XK_ISO_Left_Tab, XKB_KEY_ISO_Left_Tab, 0x09},
    {XK_Clear, XKB_KEY_Clear, 0x0C},
    {XK_Return, XKB_KEY_Return, 0x0D},
    {XK_KP_Enter, XKB_KEY_KP_Enter, 0x0D},
    {XK_Shift_L, XKB_KEY_Shift_L, 0x10},
    {XK_Shift_R, XKB_KEY_Shift_R, 0x10},
    {XK_Control_L, XKB_KEY_Control_L, 0x11},
    {XK_Control_R, XKB_KEY_Control_R, 0x11},
    {XK_Alt_L, XKB_KEY_Alt_L, 0x12},
    {XK_Alt_R, XKB_KEY_Alt_R, 0x12},
    {XK_Meta_L, XKB_KEY_Meta_L, 0x12},
    {XK_Meta_R, XKB_KEY_Meta_R, 0x12},
    {XK_Pause, XKB_KEY_Pause, 0x13},
    {XK_Caps_Lock, XKB_KEY_Caps_Lock, 0x14},
    {XK_Escape, XKB_KEY_Escape, 0x1B},
    {XK_space, XKB_KEY_space, 0x20},
    {XK_Prior, XKB_KEY_Prior, 0x21},
    {XK_Next, XKB_KEY_Next, 0x22},
    {XK_End, XKB_KEY_End, 0x23},
    {XK_Home, XKB_KEY_Home, 0x24},
    {XK_Left, XKB_KEY_Left, 0x25},
    {XK_Up, XKB_KEY_Up, 0x26},
    {XK_Right, XKB_KEY_Right, 0x27},
    {XK_Down, XKB_KEY_Down, 0x28},
    {XK_Print, XKB_KEY_Print, 0x2C},
    {XK_Insert, XKB_KEY_Insert, 0x2D},
    {XK_Delete, XKB_KEY_Delete, 0x2E},
    {XK_Super_L, XKB_KEY_Super_L, 0x5B},
    {XK_Super_R, XKB_KEY_Super_R, 0x5C},
    {XK_Menu, XKB_KEY_Menu, 0x5D},
    {XK_KP_Multiply, XKB_KEY_KP_Multiply, 0x6A},
    {XK_KP_Add, XKB_KEY_KP_Add, 0x6B},
    {XK_KP_Subtract, XKB_KEY_KP_Subtract, 0x6D},
    {XK_KP_Decimal, XKB_KEY_KP_Decimal, 0x6E},
    {XK_KP_Divide, XKB_KEY_KP_Divide, 0x6F},
    {XK_Num_Lock, XKB_KEY_Num_Lock, 0x90},
    {XK_Scroll_Lock, XKB_KEY_Scroll_Lock, 0x91},
    // Keys without a code, and no key at all.
    {XK_dead_acute, XKB_KEY_dead_acute, 0},
    {XK_Shift_Lock, XKB_KEY_Shift_Lock, 0},
    {XK_F25, XKB_KEY_F25, 0},
    {NoSymbol, XKB_KEY_NoSymbol, 0},
};

TEST(KeyMap, GivesTheVirtualKeyCodes) {
    for (const Case& c : kCases) {
        EXPECT_EQ(VirtualKeyOf(static_cast<std::uint32_t>(c.x)), c.key) << std::hex << c.x;
        EXPECT_EQ(VirtualKeyOf(c.xkb), c.key) << std::hex << c.xkb;
    }
}

TEST(KeyMap, AltCombinationsAltItselfAndF10AreSystemKeys) {
    EXPECT_TRUE(IsSystemKey(XK_a, true));
    EXPECT_TRUE(IsSystemKey(XKB_KEY_a, true));
    for (unsigned alt : {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R, XK_F10})
        EXPECT_TRUE(IsSystemKey(alt, false)) << std::hex << alt;
    for (unsigned alt : {XKB_KEY_Alt_L, XKB_KEY_Alt_R, XKB_KEY_Meta_L, XKB_KEY_Meta_R, XKB_KEY_F10})
        EXPECT_TRUE(IsSystemKey(alt, false)) << std::hex << alt;
    EXPECT_FALSE(IsSystemKey(XK_a, false));
    EXPECT_FALSE(IsSystemKey(XK_Shift_L, false));  // Shift and Control are no Alt
    EXPECT_FALSE(IsSystemKey(XK_Control_L, false));
    EXPECT_FALSE(IsSystemKey(XK_F9, false));
    EXPECT_FALSE(IsSystemKey(XK_F11, false));
}

}  // namespace
