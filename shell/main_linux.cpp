// The program's entry where the system has no WinMain: the platform keeps the
// arguments for GetCommandLineA, then the entry runs as it does on Windows.
#include "platform/core/ProgramArguments.h"
#include "shell/Shell.h"

int main(int argc, char** argv) {
    glimmora::platform::SetProgramArguments(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, SkipProgramName(GetCommandLineA()),
                   SW_SHOWDEFAULT);
}
