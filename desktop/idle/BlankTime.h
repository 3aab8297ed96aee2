// The desktop's own blank: when it dims, blanks, switches the monitors off or
// locks after idle. The saver must come before it, or the user never sees
// it: where --after is not given, glimmora-idle watches for a minute less.
#pragma once

#include <string>

namespace glimmora::idle {

struct BlankTime {
    unsigned seconds = 0;  // 0: not known, or the desktop never blanks
    std::string source;    // what said so, for the log: "GNOME's idle-delay"
};

// The earlier of two known times.
BlankTime Earlier(const BlankTime& a, const BlankTime& b);

// The watched time where --after was not given: a minute before the blank,
// never less than a minute; five minutes where the blank is not known.
unsigned DefaultIdleMs(const BlankTime& blank);

// One line where the watched time is not shorter than the blank (the desktop
// would blank first), saying what to change; empty otherwise.
std::string TooLateLine(unsigned idleMs, const BlankTime& blank);

// `gsettings get org.gnome.desktop.session idle-delay` prints "uint32 300".
BlankTime FromGnomeIdleDelay(const std::string& output);

// KDE's settings files' text: powermanagementprofilesrc (the screen dimmed
// after [AC][DimDisplay] idleTime milliseconds, switched off after
// [AC][DPMSControl] idleTime seconds) and kscreenlockerrc (locked after
// [Daemon] Timeout minutes unless Autolock=false; five by default). An
// empty text is a file that is not there.
BlankTime FromKdeSettings(const std::string& powerProfiles, const std::string& screenLocker);

// The X server's own: its screen saver's timeout and the DPMS times, in
// seconds (0 where off).
BlankTime FromXServer(unsigned saverTimeout, unsigned dpmsStandby, unsigned dpmsSuspend,
                      unsigned dpmsOff);

}  // namespace glimmora::idle
