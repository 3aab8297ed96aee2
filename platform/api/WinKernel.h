// Process, command line, module, sleeping and debugger output (the KERNEL subset).
#pragma once

#include <cstring>

#include "platform/api/WinTypes.h"

LPSTR WINAPI GetCommandLineA(void);
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
[[noreturn]] void WINAPI ExitProcess(UINT exitCode);
void WINAPI Sleep(DWORD milliseconds);
void WINAPI OutputDebugStringA(LPCSTR text);

#define ZeroMemory(destination, length) std::memset((destination), 0, (length))

// The program's own entry point; the platform calls it with the command line
// after the program's name.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);
