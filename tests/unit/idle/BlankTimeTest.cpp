/*
 * Turns what GNOME, KDE and the X server report into a blank time, and checks the idle time and
 * the warning line worked out from it. Each reader gets plain text or numbers, so no desktop has
 * to run. Zero seconds means that no blank is known or that it is off, and the readers, Earlier,
 * DefaultIdleMs and TooLateLine have to agree on that.
 */
#include "desktop/idle/BlankTime.h"

#include <gtest/gtest.h>

namespace glimmora::idle {
namespace {

BlankTime Blank(unsigned seconds) { return BlankTime{seconds, "the desktop's blank"}; }

TEST(BlankTime, TheSaverComesAMinuteBeforeTheBlankNeverUnderAMinute) {
    struct Case {
        unsigned blankSeconds;
        unsigned idleMs;
    };
    const Case cases[] = {
        {0, 300000},        // not known: five minutes
        {300, 240000},      // GNOME's default five minutes: at four
        {600, 540000},
        {120, 60000},
        {90, 60000},        // never less than a minute
        {20, 60000},
    };
    // A known blank gives its seconds less 60, with a floor of 60000 ms: 90 s would leave 30000
    // and is raised.
    for (const Case& c : cases) EXPECT_EQ(DefaultIdleMs(Blank(c.blankSeconds)), c.idleMs) << c.blankSeconds;
}

TEST(BlankTime, AGivenTimeNotShorterThanTheBlankGetsOneLine) {
    EXPECT_EQ(TooLateLine(240000, Blank(300)), "");
    EXPECT_EQ(TooLateLine(300000, Blank(0)), "");
    // Equal is already too late: 300000 ms against a blank at 300 s gets the line.
    const std::string line = TooLateLine(300000, Blank(300));
    EXPECT_NE(line.find("--after 5m is not shorter than the desktop's blank (5m)"), std::string::npos)
        << line;
    EXPECT_NE(line.find("give a shorter --after"), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(TooLateLine(600000, Blank(300)), "");
}

TEST(BlankTime, ReadsGnomeIdleDelay) {
    EXPECT_EQ(FromGnomeIdleDelay("uint32 300\n").seconds, 300u);
    EXPECT_EQ(FromGnomeIdleDelay("uint32 300\n").source, "GNOME's idle-delay");
    EXPECT_EQ(FromGnomeIdleDelay("uint32 0\n").seconds, 0u);  // never blanks
    EXPECT_EQ(FromGnomeIdleDelay("").seconds, 0u);
    EXPECT_EQ(FromGnomeIdleDelay("No such schema\n").seconds, 0u);
    EXPECT_EQ(FromGnomeIdleDelay("uint32 99999999999999\n").seconds, 0u);
}

TEST(BlankTime, ReadsKdeDimmingPowerOffAndLock) {
    // The units differ: DimDisplay counts milliseconds, DPMSControl seconds, the lock's Timeout
    // minutes. Here that makes 300, 600 and 600 s, and the earliest wins. The battery's 60 s would
    // be earlier still, but is not counted.
    const std::string power =
        "[AC]\nicon=battery-charging\n\n[AC][DPMSControl]\nidleTime=600\n\n"
        "[AC][DimDisplay]\nidleTime=300000\n\n[Battery][DimDisplay]\nidleTime=60000\n";
    EXPECT_EQ(FromKdeSettings(power, "[Daemon]\nTimeout=10\n").seconds, 300u);
    EXPECT_EQ(FromKdeSettings(power, "[Daemon]\nTimeout=10\n").source, "KDE's screen dimming");
    // The lock, five minutes unless set, and none with Autolock off.
    EXPECT_EQ(FromKdeSettings("", "").seconds, 300u);
    EXPECT_EQ(FromKdeSettings("", "[Daemon]\nTimeout=2\n").seconds, 120u);
    EXPECT_EQ(FromKdeSettings("", "[Daemon]\r\nAutolock=false\r\n").seconds, 0u);
    EXPECT_EQ(FromKdeSettings("[AC][DPMSControl]\nidleTime=240\n", "[Daemon]\nAutolock=false\n")
                  .source,
              "KDE's screen power-off");
}

TEST(BlankTime, ReadsTheXServerAndKeepsTheEarliest) {
    EXPECT_EQ(FromXServer(600, 0, 0, 0).seconds, 600u);
    EXPECT_EQ(FromXServer(600, 1200, 1800, 2400).source, "the X server's screen saver");
    EXPECT_EQ(FromXServer(0, 1200, 900, 2400).seconds, 900u);
    EXPECT_EQ(FromXServer(0, 0, 0, 0).seconds, 0u);  // xset s off -dpms
    // A plain minimum would pick the 0, which is no time at all.
    EXPECT_EQ(Earlier(Blank(0), Blank(60)).seconds, 60u);
    EXPECT_EQ(Earlier(Blank(90), Blank(60)).seconds, 60u);
}

}  // namespace
}  // namespace glimmora::idle
