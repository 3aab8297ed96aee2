/*
 * Turns what GNOME, KDE and the X server say about their own blanking into a BlankTime, and works
 * out from it when the saver should start. Each reader passes its numbers through Known, which
 * reduces zero or implausible ones to an empty BlankTime. Earlier passes over those empties, so a
 * reader with several times can fold them one by one and keep the soonest with its source. Nothing
 * is kept between calls.
 */
#include "desktop/idle/BlankTime.h"

#include <cstdlib>
#include <sstream>

#include "desktop/idle/IdleTime.h"

namespace glimmora::idle {
namespace {

constexpr unsigned kUnknownIdleSeconds = 5 * 60;
constexpr unsigned kAheadSeconds = 60;

// A day is the longest watched time; a longer blank is as good as never.
bool Plausible(unsigned long long seconds) { return seconds > 0 && seconds <= 24 * 60 * 60; }

BlankTime Known(unsigned long long seconds, const char* source) {
    BlankTime time;
    // A refused value leaves seconds at 0 and source empty: 86400 is kept, 86401 counts as not
    // known.
    if (Plausible(seconds)) {
        time.seconds = static_cast<unsigned>(seconds);
        time.source = source;
    }
    return time;
}

// "key=value" of [section] in an ini text; empty where it is not there.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // The name goes inside one outer pair of brackets, so KDE's nested group
            // [AC][DimDisplay] is asked for as "AC][DimDisplay".
            inSection = line == "[" + section + "]";
            continue;
        }
        if (inSection && line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    }
    return "";
}

// Digits only; 0 for anything else.
unsigned long long Number(const std::string& text) {
    // At most twelve digits, so neither strtoull nor the later minutes times 60 can overflow 64
    // bits.
    if (text.empty() || text.size() > 12) return 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
    }
    return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace

BlankTime Earlier(const BlankTime& a, const BlankTime& b) {
    if (a.seconds == 0) return b;
    if (b.seconds == 0) return a;
    return b.seconds < a.seconds ? b : a;
}

unsigned DefaultIdleMs(const BlankTime& blank) {
    unsigned seconds = kUnknownIdleSeconds;
    // A blank at 300 seconds gives 240 and one at 121 gives 61; from 120 down it stays at 60,
    // which for a blank of 60 or less TooLateLine then reports.
    if (blank.seconds != 0)
        seconds = blank.seconds > 2 * kAheadSeconds ? blank.seconds - kAheadSeconds : kAheadSeconds;
    return seconds * 1000;
}

std::string TooLateLine(unsigned idleMs, const BlankTime& blank) {
    if (blank.seconds == 0 || idleMs < blank.seconds * 1000ull) return "";
    return "--after " + FormatIdleTime(idleMs) + " is not shorter than " + blank.source + " (" +
           FormatIdleTime(blank.seconds * 1000) +
           "): the desktop blanks first and the saver is never seen; give a shorter --after, " +
           "or a longer time to the desktop";
}

BlankTime FromGnomeIdleDelay(const std::string& output) {
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const std::string prefix = "uint32 ";
    if (text.compare(0, prefix.size(), prefix) != 0) return {};
    return Known(Number(text.substr(prefix.size())), "GNOME's idle-delay");
}

BlankTime FromKdeSettings(const std::string& powerProfiles, const std::string& screenLocker) {
    BlankTime earliest;
    earliest = Earlier(earliest, Known(Number(IniValue(powerProfiles, "AC][DimDisplay", "idleTime")) / 1000,
                                       "KDE's screen dimming"));
    earliest = Earlier(earliest, Known(Number(IniValue(powerProfiles, "AC][DPMSControl", "idleTime")),
                                       "KDE's screen power-off"));
    // A missing Autolock reads as empty, not "false", so the lock counts: two empty texts give 300
    // seconds from KDE's screen lock.
    if (IniValue(screenLocker, "Daemon", "Autolock") != "false") {
        const std::string timeout = IniValue(screenLocker, "Daemon", "Timeout");
        earliest = Earlier(earliest, Known(timeout.empty() ? 5 * 60 : Number(timeout) * 60,
                                           "KDE's screen lock"));
    }
    return earliest;
}

BlankTime FromXServer(unsigned saverTimeout, unsigned dpmsStandby, unsigned dpmsSuspend,
                      unsigned dpmsOff) {
    BlankTime earliest = Known(saverTimeout, "the X server's screen saver");
    // A stage that is off is 0 and drops out in Earlier; on a tie the screen saver stays the
    // source.
    for (unsigned dpms : {dpmsStandby, dpmsSuspend, dpmsOff})
        earliest = Earlier(earliest, Known(dpms, "the X server's DPMS"));
    return earliest;
}

}  // namespace glimmora::idle
