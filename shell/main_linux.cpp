// The program's entry where the system has no WinMain: --help and --version
// are answered here; otherwise the platform keeps the arguments for
// GetCommandLineA, then the entry runs as it does on Windows.
#include <cstdio>

#include "platform/core/ProgramArguments.h"
#include "shell/InfoSwitches.h"
#include "shell/Shell.h"

int main(int argc, char** argv) {
    if (AnswerInfoSwitch(argc, argv, stdout)) return std::fflush(stdout) == 0 ? 0 : 1;
    glimmora::platform::SetProgramArguments(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, SkipProgramName(GetCommandLineA()),
                   SW_SHOWDEFAULT);
}
