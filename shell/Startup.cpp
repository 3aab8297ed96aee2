// The program's entry: skip the program's name and end the process with the
// result of the dispatch. The process ends here, so static objects are never
// destroyed; everything is released when the saver window is destroyed.
#include "shell/Shell.h"

void SaverStartup() {
    LPSTR tail = SkipProgramName(GetCommandLineA());
    ExitProcess(
        static_cast<UINT>(SaverMain(GetModuleHandleA(nullptr), nullptr, tail, SW_SHOWDEFAULT)));
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SaverStartup();
    return 0;
}
