// The process: command line, module handle, the end of the process, sleeping,
// debugger output, message boxes, the multimedia clock and character stepping.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/api/Multimedia.h"
#include "platform/api/WinKernel.h"
#include "platform/api/WinUser.h"
#include "platform/core/Backend.h"
#include "platform/core/CallTrace.h"
#include "platform/core/CoreParts.h"
#include "platform/core/ProgramArguments.h"
#include "platform/core/WindowTable.h"

namespace glimmora::platform {

namespace {

constexpr const char* kDefaultCommandLine = "glimmora";
// Where a Windows program's image traditionally starts; any non-null value will do.
constexpr std::uintptr_t kModuleHandle = 0x00400000;

std::string& CommandLine() {
    static std::string line = kDefaultCommandLine;
    return line;
}

bool HasBlank(const char* text) {
    for (; *text; ++text) {
        if (*text == ' ' || *text == '\t') return true;
    }
    return false;
}

}  // namespace

void SetProgramArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i] ? argv[i] : "";
        if (i > 0) line += ' ';
        bool quote = HasBlank(argument) || (i > 0 && argument[0] == '\0');
        if (quote) line += '"';
        line += argument;
        if (quote) line += '"';
    }
    CommandLine() = line;
}

void ResetProcess() {
    CommandLine() = kDefaultCommandLine;
}

void ResetPlatform() {
    ResetDirectDraw();
    ResetWindows();
    ResetMessages();
    ResetGdi();
    ResetProcess();
}

}  // namespace glimmora::platform

using namespace glimmora::platform;

LPSTR WINAPI GetCommandLineA(void) {
    TracedCall call("GetCommandLineA");
    return call.Finish(&CommandLine()[0]);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    TracedCall call("GetModuleHandleA");
    call.Text(moduleName);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(TracedCall::FromNumber<HMODULE>(forced));
    // Only the program itself is loaded; it has no other modules to name.
    HMODULE module = moduleName ? nullptr : reinterpret_cast<HMODULE>(kModuleHandle);
    return call.Finish(module);
}

void WINAPI ExitProcess(UINT exitCode) {
    TracedCall call("ExitProcess");
    call.Int(exitCode);
    call.Finish();
    ActiveBackend().Exit(exitCode);
    std::_Exit(static_cast<int>(exitCode & 0xFF));  // a back-end's Exit never returns
}

void WINAPI Sleep(DWORD milliseconds) {
    TracedCall call("Sleep");
    call.Int(milliseconds);
    call.Finish();
    // Events that arrive meanwhile wait in the queue, as they would.
    Backend& backend = ActiveBackend();
    DWORD start = backend.Milliseconds();
    backend.WaitEvents(0, CoreEventSink());
    for (;;) {
        DWORD passed = backend.Milliseconds() - start;
        if (passed >= milliseconds) break;
        backend.WaitEvents(milliseconds - passed, CoreEventSink());
    }
}

void WINAPI OutputDebugStringA(LPCSTR text) {
    TracedCall call("OutputDebugStringA");
    call.Text(text);
    call.Finish();
    if (text) ActiveBackend().DebugOutput(text);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    TracedCall call("MessageBoxA");
    call.Pointer(owner).Text(text).Text(caption).Int(type);
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<int>(forced));
    int answer = ActiveBackend().MessageBox(IdOf(owner), text ? text : "",
                                            caption ? caption : "Error", type);
    return call.Finish(answer);
}

DWORD WINAPI timeGetTime(void) {
    TracedCall call("timeGetTime");
    long long forced;
    if (call.Intercepted(&forced)) return call.Finish(static_cast<DWORD>(forced));
    return call.Finish(ActiveBackend().Milliseconds());
}

LPSTR WINAPI CharNextA(LPCSTR current) {
    TracedCall call("CharNextA");
    call.Pointer(current);
    // The code page here has one byte per character.
    LPSTR next = const_cast<LPSTR>(current);
    if (next != nullptr && *next != '\0') ++next;
    return call.Finish(next);
}
