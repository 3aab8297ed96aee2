// The command line: the program's name, the letter, the preview's parent.
#include "platform/ExceptionGuard.h"
#include "shell/Shell.h"

namespace {

bool AboveSpace(char c) {
    return static_cast<unsigned char>(c) > ' ';
}

int Dispatch(const char* tail) {
    for (;;) {
        switch (*tail) {
            case '\0':
            case 'c':
            case 'C':
                MessageBoxA(nullptr, AboutText, AboutCaption, MB_OK);
                return 1;
            case ' ':
            case '-':
            case '/':
                ++tail;
                break;
            case 'p':
            case 'P':
                ++tail;
                while (*tail == ' ') ++tail;
                return RunPreview(tail);
            case 's':
            case 'S':
                return RunSaver(nullptr);
            default:
                return -1;
        }
    }
}

}  // namespace

LPSTR SkipProgramName(LPSTR p) {
    if (*p == '"') {
        p = CharNextA(p);
        while (*p != '\0' && *p != '"') p = CharNextA(p);
        if (*p == '"') p = CharNextA(p);
    } else if (AboveSpace(*p)) {
        while (AboveSpace(*p)) p = CharNextA(p);
    }
    while (*p != '\0' && !AboveSpace(*p)) p = CharNextA(p);
    return p;
}

int SaverMain(HINSTANCE, HINSTANCE, LPSTR commandTail, int) {
    appInstance = GetModuleHandleA(nullptr);
    return RunGuarded(Dispatch, commandTail);
}

int RunPreview(const char* text) {
    uint32_t handle = 0;
    if (!ParseWindowHandle(text, &handle)) return -1;
    HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
    if (handle == 0 || !IsWindow(parent)) return -1;
    return RunSaver(parent);
}

bool ParseWindowHandle(const char* text, uint32_t* handle) {
    if (*text < '0' || *text > '9') return false;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        // Too long a number would name another window once cut to 32 bits.
        if (value > UINT32_MAX) return false;
    }
    // A blank ends the handle as the end of the text does (the host may
    // put more after it); a letter or sign straight after the digits is a
    // mistyped handle, not a shorter one.
    if (*text != '\0' && *text != ' ' && *text != '\t') return false;
    *handle = static_cast<uint32_t>(value);
    return true;
}
