// The command line: the program's name, the letter, the preview's parent.
#include "platform/ExceptionGuard.h"
#include "shell/Shell.h"

namespace {

bool AboveSpace(char c) {
    return static_cast<unsigned char>(c) > ' ';
}

// Where a word of the command line ends: at a blank or the end of the line.
// A word is at least its first character, whatever that is.
const char* WordEnd(const char* p) {
    if (*p == '\0') return p;
    do ++p;
    while (*p != '\0' && *p != ' ' && *p != '\t');
    return p;
}

// The preview's parent named by `text`, or why there is none.
bool FindPreviewParent(const char* text, HWND* parent, Refusal* why) {
    uint32_t handle = 0;
    if (!ParseWindowHandle(text, &handle)) {
        *why = *text == '\0' ? Refusal::NoWindowId : Refusal::NotAWindowId;
        return false;
    }
    *parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
    if (handle == 0 || !IsWindow(*parent)) {
        *why = Refusal::NoSuchWindow;
        return false;
    }
    return true;
}

int Dispatch(const char* commandTail) {
    // A refusal echoes the command line from its start to the end of the
    // word that was refused: the switch, and for /p its window id.
    const char* tail = commandTail;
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
            case 'P': {
                const char* id = tail + 1;
                while (*id == ' ') ++id;
                HWND parent = nullptr;
                Refusal why = Refusal::NoWindowId;
                if (!FindPreviewParent(id, &parent, &why)) {
                    const char* end = *id == '\0' ? tail + 1 : WordEnd(id);
                    ReportRefusal(why, commandTail, static_cast<size_t>(end - commandTail));
                    return -1;
                }
                return RunSaver(parent);
            }
            case 's':
            case 'S':
                return RunSaver(nullptr);
            default:
                ReportRefusal(Refusal::UnknownSwitch, commandTail,
                              static_cast<size_t>(WordEnd(tail) - commandTail));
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
    HWND parent = nullptr;
    Refusal why = Refusal::NoWindowId;
    if (!FindPreviewParent(text, &parent, &why)) return -1;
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
