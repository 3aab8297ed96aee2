// The whole command-line path: arbitrary bytes as the process's command line
// into SaverStartup, on the headless platform, which answers window creation
// and ends a started saver after a while. The exit code, the boxes and the
// windows must be what the command line asks for:
//   about box (tail empty, c or C) -> 1, one about box, no window
//   s or S -> a full-screen window, or the running saver raised; 0
//   p or P and the decimal handle of a window (32 bits, then the end or a
//   blank) -> a preview child in it; 0
//   anything else, or a handle of no window -> -1, nothing shown
// Blanks, '-' and '/' before the letter are skipped.
//
// The first byte chooses how the bytes reach the program: as the raw command
// line, or split at NUL bytes into program arguments that the platform joins
// (as the Linux program's main does); and whether another saver is running.
//
// Linked with the platform's process end, command line and fault guard
// wrapped (see CMakeLists.txt): the end of the process comes back here as an
// exception, and a crash reaches the fuzzer instead of the guard.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/CallTrace.h"
#include "platform/core/ProgramArguments.h"
#include "tests/fuzz/targets/FuzzInput.h"
#include "tests/fuzz/targets/SaverBench.h"

namespace hl = glimmora::headless;

namespace {

// Windows of another process that a preview can be asked to go into.
constexpr uint32_t kParents[] = {1234, 7, 4294967295u};
constexpr glimmora::platform::NativeId kRunningSaver = 0x00600000;
constexpr DWORD kSaverEndsAt = 400;  // milliseconds of driven time

struct ProcessEnd {
    UINT code;
};

std::string rawCommandLine;
bool useRawCommandLine = false;

enum class Outcome { About, FullScreen, Raised, Preview, Refused };

// What the command line asks for, read the way the system's saver host
// writes it.
Outcome Expected(const char* p, bool saverRunning, uint32_t* handle) {
    auto above = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (above(*p)) ++p;
    }
    while (*p != '\0' && !above(*p)) ++p;
    for (;; ++p) {
        switch (*p) {
            case '\0':
            case 'c':
            case 'C':
                return Outcome::About;
            case ' ':
            case '-':
            case '/':
                continue;
            case 's':
            case 'S':
                return saverRunning ? Outcome::Raised : Outcome::FullScreen;
            case 'p':
            case 'P': {
                ++p;
                while (*p == ' ') ++p;
                // Digits that fit in 32 bits, ended by the end or a blank.
                const char* digits = p;
                uint64_t value = 0;
                for (; *p >= '0' && *p <= '9' && value <= 0xFFFFFFFFu; ++p) {
                    value = value * 10 + (*p - '0');
                }
                if (p == digits || value > 0xFFFFFFFFu) return Outcome::Refused;
                if (*p != '\0' && *p != ' ' && *p != '\t') return Outcome::Refused;
                *handle = static_cast<uint32_t>(value);
                for (uint32_t parent : kParents) {
                    if (value == parent) return Outcome::Preview;
                }
                return Outcome::Refused;
            }
            default:
                return Outcome::Refused;
        }
    }
}

int Count(const char* call) {
    return static_cast<int>(hl::CallsNamed(call).size());
}

}  // namespace

// The wrapped platform calls (linked with --wrap).
extern "C" {
[[noreturn]] void __wrap__Z11ExitProcessj(UINT code) {
    throw ProcessEnd{code};
}
LPSTR __real__Z15GetCommandLineAv();
LPSTR __wrap__Z15GetCommandLineAv() {
    return useRawCommandLine ? &rawCommandLine[0] : __real__Z15GetCommandLineAv();
}
int __wrap__Z10RunGuardedPFiPKcES0_(int (*body)(const char*), const char* argument) {
    return body(argument);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshSaverProcess();
    FuzzInput input(data, size);
    const uint8_t how = input.U8();
    const std::string rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                           size > 0 ? size - 1 : 0);

    useRawCommandLine = (how & 1) == 0;
    if (useRawCommandLine) {
        rawCommandLine.assign(rest.c_str());  // a command line ends at its first NUL
    } else {
        std::vector<std::string> arguments;
        size_t start = 0;
        for (size_t i = 0; i <= rest.size(); ++i) {
            if (i == rest.size() || rest[i] == '\0') {
                arguments.push_back(rest.substr(start, i - start));
                start = i + 1;
            }
        }
        std::vector<const char*> argv;
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        glimmora::platform::SetProgramArguments(static_cast<int>(argv.size()), argv.data());
    }
    const bool saverRunning = (how & 2) != 0;
    for (uint32_t parent : kParents) hl::AddForeignWindow(parent, 152, 112);
    if (saverRunning)
        hl::AddForeignWindow(kRunningSaver, 640, 480, SaverClassName, FullScreenTitle);
    // A started saver ends when its window goes away.
    hl::ScheduleInput(kSaverEndsAt, glimmora::platform::InputEvent{
                                        glimmora::platform::InputEvent::Kind::Destroyed, 0});

    const std::string commandLine = GetCommandLineA();
    uint32_t handle = 0;
    const Outcome outcome = Expected(commandLine.c_str(), saverRunning, &handle);

    UINT code = 0x12345678;
    try {
        SaverStartup();
        FuzzFailure("SaverStartup returned");
    } catch (const ProcessEnd& end) {
        code = end.code;
    }

    const int windows = Count("CreateWindowExA");
    const auto& boxes = hl::MessageBoxes();
    switch (outcome) {
        case Outcome::About:
            if (code != 1) FuzzFailure("the about box did not end with 1");
            if (boxes.size() != 1 || boxes[0].text != AboutText) FuzzFailure("no about box");
            if (windows != 0) FuzzFailure("the about box made a window");
            break;
        case Outcome::Refused:
            if (code != static_cast<UINT>(-1))
                FuzzFailure("a refused command line did not end with -1");
            if (!boxes.empty() || windows != 0)
                FuzzFailure("a refused command line showed something");
            break;
        case Outcome::Raised:
            if (code != 0) FuzzFailure("giving way to a running saver did not end with 0");
            if (windows != 0 || hl::RaisedWindows().empty() ||
                hl::RaisedWindows().back() != reinterpret_cast<HWND>(kRunningSaver)) {
                FuzzFailure("the running saver was not brought forward");
            }
            break;
        case Outcome::FullScreen:
        case Outcome::Preview: {
            if (code != 0) FuzzFailure("a saver run did not end with 0");
            if (!boxes.empty()) FuzzFailure("a saver run showed a box");
            const auto created = hl::CallsNamed("CreateWindowExA");
            if (created.size() != 1) FuzzFailure("not one saver window");
            const bool preview = outcome == Outcome::Preview;
            if (created[0].args[2] != (preview ? "\"Preview\"" : "\"Screen Saver\"")) {
                FuzzFailure("the saver window has the wrong title");
            }
            if (preview &&
                (childPreview != 1 ||
                 created[0].args[8] != glimmora::platform::FormatPointer(
                                           reinterpret_cast<void*>(uintptr_t{handle})))) {
                FuzzFailure("the preview is not a child of the window asked for");
            }
            if (!hl::OpenWindows().empty()) FuzzFailure("a window outlived the run");
            if (theSaver.ddraw != nullptr) FuzzFailure("the display was not given back");
            if (!preview && Count("SetTimer") != 1)
                FuzzFailure("the full-screen saver never ticked");
            break;
        }
    }
    return 0;
}
