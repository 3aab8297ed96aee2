// Where the platform shows the saver's page on every monitor itself, there
// is nothing to cover.
#include "shell/MonitorCovers.h"

void NoteMonitorsBeforeStart() {}
void CoverOtherMonitors(HWND) {}
void RedrawMonitorCovers() {}
void RemoveMonitorCovers() {}
