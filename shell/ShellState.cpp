// The shell's state: one saver window per process, so plain globals.
#include "shell/Shell.h"

int childPreview = 0;
int textOnly = 1;  // every use follows its setting at window creation
uint32_t messageCount = 0;
int32_t lastMousePos = 0;
uint16_t timerId = 0;
HFONT previewFont = nullptr;
const uint16_t FrameInterval = 30;
static_assert(GraceMilliseconds == GraceMessages * FrameInterval);
HINSTANCE appInstance = nullptr;
int tickInProgress = 0;
int failedTicksInARow = 0;
int quitCode = 0;

void ResetShellState() {
    childPreview = 0;
    textOnly = 1;
    messageCount = 0;
    lastMousePos = 0;
    timerId = 0;
    previewFont = nullptr;
    appInstance = nullptr;
    tickInProgress = 0;
    failedTicksInARow = 0;
    quitCode = 0;
}

// Lines are separated by a single carriage return.
const char AboutText[] =
    "Glimmora 2 beta 1\r"
    "Plasma by formula, motion by palette.\r"
    "\r"
    "Made by the Glimmora developers.";
