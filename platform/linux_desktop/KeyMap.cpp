/*
 * Turns key symbols into virtual-key codes, by arithmetic for the unbroken runs (letters, digits,
 * keypad digits, function keys) and by a search of a constant table for the rest. The runs are
 * tried first, so the table lists only keys outside them. The system-key test looks at the symbol
 * itself and does not need the virtual key. Nothing is stored between calls, so the order of calls
 * does not matter.
 */
#include "platform/linux_desktop/KeyMap.h"

namespace glimmora::linux_desktop {

namespace {

// The key symbols the map knows, by the numbers of the X protocol's key
// symbol table, which xkbcommon keeps. Letters, digits and the space are
// their Latin-1 codes.
constexpr KeySymbol kSpace = 0x0020;
constexpr KeySymbol kDigit0 = 0x0030, kDigit9 = 0x0039;
constexpr KeySymbol kUpperA = 0x0041, kUpperZ = 0x005A;
constexpr KeySymbol kLowerA = 0x0061, kLowerZ = 0x007A;
constexpr KeySymbol kIsoLeftTab = 0xFE20;
constexpr KeySymbol kBackSpace = 0xFF08, kTab = 0xFF09, kClear = 0xFF0B, kReturn = 0xFF0D;
constexpr KeySymbol kPause = 0xFF13, kScrollLock = 0xFF14, kEscape = 0xFF1B;
constexpr KeySymbol kHome = 0xFF50, kLeft = 0xFF51, kUp = 0xFF52, kRight = 0xFF53, kDown = 0xFF54;
constexpr KeySymbol kPrior = 0xFF55, kNext = 0xFF56, kEnd = 0xFF57;
constexpr KeySymbol kPrint = 0xFF61, kInsert = 0xFF63, kMenu = 0xFF67, kNumLock = 0xFF7F;
constexpr KeySymbol kKeypadEnter = 0xFF8D, kKeypadMultiply = 0xFFAA, kKeypadAdd = 0xFFAB;
constexpr KeySymbol kKeypadSubtract = 0xFFAD, kKeypadDecimal = 0xFFAE, kKeypadDivide = 0xFFAF;
constexpr KeySymbol kKeypad0 = 0xFFB0, kKeypad9 = 0xFFB9;
constexpr KeySymbol kF1 = 0xFFBE, kF10 = 0xFFC7, kF24 = 0xFFD5;
constexpr KeySymbol kShiftL = 0xFFE1, kShiftR = 0xFFE2, kControlL = 0xFFE3, kControlR = 0xFFE4;
constexpr KeySymbol kCapsLock = 0xFFE5, kMetaL = 0xFFE7, kMetaR = 0xFFE8;
constexpr KeySymbol kAltL = 0xFFE9, kAltR = 0xFFEA, kSuperL = 0xFFEB, kSuperR = 0xFFEC;
constexpr KeySymbol kDelete = 0xFFFF;

// Several symbols may share one key, as the left and right Shift do, but a symbol should appear
// once: the search stops at the first match.
struct Pair {
    KeySymbol symbol;
    unsigned key;
};

// Virtual-key codes as the window messages carry them.
constexpr Pair kKeys[] = {
    {kBackSpace, 0x08},
    {kTab, 0x09},
    {kIsoLeftTab, 0x09},
    {kClear, 0x0C},
    {kReturn, 0x0D},
    {kKeypadEnter, 0x0D},
    {kShiftL, 0x10},
    {kShiftR, 0x10},
    {kControlL, 0x11},
    {kControlR, 0x11},
    {kAltL, 0x12},
    {kAltR, 0x12},
    {kMetaL, 0x12},
    {kMetaR, 0x12},
    {kPause, 0x13},
    {kCapsLock, 0x14},
    {kEscape, 0x1B},
    {kSpace, 0x20},
    {kPrior, 0x21},
    {kNext, 0x22},
    {kEnd, 0x23},
    {kHome, 0x24},
    {kLeft, 0x25},
    {kUp, 0x26},
    {kRight, 0x27},
    {kDown, 0x28},
    {kPrint, 0x2C},
    {kInsert, 0x2D},
    {kDelete, 0x2E},
    {kSuperL, 0x5B},
    {kSuperR, 0x5C},
    {kMenu, 0x5D},
    {kKeypadMultiply, 0x6A},
    {kKeypadAdd, 0x6B},
    {kKeypadSubtract, 0x6D},
    {kKeypadDecimal, 0x6E},
    {kKeypadDivide, 0x6F},
    {kNumLock, 0x90},
    {kScrollLock, 0x91},
};

}  // namespace

unsigned VirtualKeyOf(KeySymbol symbol) {
    // Both cases give the capital's code, so 0x0062 (b) and 0x0042 (B) both become 0x42; the Shift
    // state is not part of the result.
    if (symbol >= kLowerA && symbol <= kLowerZ) return (symbol - kLowerA) + 'A';
    if (symbol >= kUpperA && symbol <= kUpperZ) return (symbol - kUpperA) + 'A';
    if (symbol >= kDigit0 && symbol <= kDigit9) return (symbol - kDigit0) + '0';
    // Keypad digits keep codes of their own: keypad 5 (0xFFB5) becomes 0x65, while the 5 of the
    // main row becomes 0x35.
    if (symbol >= kKeypad0 && symbol <= kKeypad9) return (symbol - kKeypad0) + 0x60;
    // F10 is 0xFFC7, 9 past F1, and becomes 0x79.
    if (symbol >= kF1 && symbol <= kF24) return (symbol - kF1) + 0x70;
    for (const Pair& pair : kKeys) {
        if (pair.symbol == symbol) return pair.key;
    }
    return 0;
}

bool IsSystemKey(KeySymbol symbol, bool altHeld) {
    if (altHeld) return true;
    // These count even when altHeld is false. Meta is treated as Alt here just as in the table, so
    // the two places must change together.
    return symbol == kAltL || symbol == kAltR || symbol == kMetaL || symbol == kMetaR ||
           symbol == kF10;
}

}  // namespace glimmora::linux_desktop
