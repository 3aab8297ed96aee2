// The monitors beside the one the full-screen saver takes over are covered
// by windows of the saver that show the same picture, so no desktop stays
// visible there. Only the Windows build has them (platform/windows); the
// Linux back-ends show the page on every monitor themselves, and there these
// calls do nothing.
#pragma once

#include "platform/PageView.h"
#include "platform/platform.h"

// Before the full-screen start: the monitors as they are before the display
// mode changes (just after it, the system may list fewer for a while).
void NoteMonitorsBeforeStart();

// After the full-screen start succeeded: one topmost window on every other
// monitor, for a page of the given size. True when there are covers, which
// then want the visible page in memory on every tick.
bool CoverOtherMonitors(HWND saver, int pageWidth, int pageHeight);

// After each engine step: the visible page through the current palette (256
// entries). The page must stay readable until the next call or the removal.
void PresentOnMonitorCovers(const glimmora::platform::PageView& page, const PALETTEENTRY* palette);

// When the saver window is destroyed: the covers close with it.
void RemoveMonitorCovers();
