// The monitors beside the one the full-screen saver takes over are covered
// by windows of the saver that show the same picture, so no desktop stays
// visible there. Only the Windows build has them (the X11 back-end shows the
// page on every monitor itself); elsewhere these calls do nothing.
#pragma once

#include "platform/platform.h"

// Before the full-screen start: the monitors as they are before the display
// mode changes (just after it, the system may list fewer for a while).
void NoteMonitorsBeforeStart();

// After the full-screen start succeeded: one topmost window on every other
// monitor. Does nothing on a single monitor.
void CoverOtherMonitors(HWND saver);

// After each engine step: the current page through the current palette.
void RedrawMonitorCovers();

// When the saver window is destroyed: the covers close with it.
void RemoveMonitorCovers();
