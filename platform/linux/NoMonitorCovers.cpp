// Where the platform shows the saver's page on every monitor itself, there
// is nothing to cover.
#include "platform/MonitorCovers.h"

void NoteMonitorsBeforeStart() {}
bool CoverOtherMonitors(HWND, int, int) {
    return false;
}
void PresentOnMonitorCovers(const glimmora::platform::PageView&, const PALETTEENTRY*) {}
void RemoveMonitorCovers() {}
