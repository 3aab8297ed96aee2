// One line for whoever starts the saver from a terminal or a debugger.
#include <cstdio>

#include "shell/Shell.h"

void ReportShellFailure(const char* line) {
    OutputDebugStringA(line);
#ifdef _WIN32
    // Elsewhere the debugger output already is standard error.
    std::fputs(line, stderr);
#endif
}

namespace {

// Appends to a line that never outgrows its buffer: what does not fit is
// dropped, and the end is always kept for the newline.
class LineWriter {
  public:
    explicit LineWriter(char (&out)[RefusalLineSize]) : out_(out) { out_[0] = '\0'; }

    void Put(char c) {
        if (used_ + 2 < RefusalLineSize) out_[used_++] = c;  // room kept for '\n' and '\0'
        out_[used_] = '\0';
    }
    void Put(const char* text) {
        while (*text != '\0') Put(*text++);
    }
    // A byte of the user's text: printable ASCII as itself, everything else
    // (control bytes, bytes past 0x7F, the quote and backslash that would
    // make the echo ambiguous) as \xNN.
    void PutEchoed(unsigned char byte) {
        static const char digits[] = "0123456789abcdef";
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            Put(static_cast<char>(byte));
            return;
        }
        Put('\\');
        Put('x');
        Put(digits[byte >> 4]);
        Put(digits[byte & 0xF]);
    }
    void End() {
        out_[used_++] = '\n';
        out_[used_] = '\0';
    }

  private:
    char (&out_)[RefusalLineSize];
    size_t used_ = 0;
};

}  // namespace

void FormatRefusal(Refusal why, const char* text, size_t length, char (&out)[RefusalLineSize]) {
    // The longest echo, RefusalEchoLimit bytes each written as \xNN, and the
    // longest wording fit, so the cut in LineWriter is only a safety net.
    static_assert(RefusalEchoLimit * 4 + 100 < RefusalLineSize, "the refusal line must fit");
    LineWriter line(out);
    line.Put("glimmora: ");
    if (why == Refusal::UnknownSwitch) line.Put("unknown switch ");
    line.Put('"');
    const size_t shown = length < RefusalEchoLimit ? length : RefusalEchoLimit;
    for (size_t i = 0; i < shown && text[i] != '\0'; ++i) {
        line.PutEchoed(static_cast<unsigned char>(text[i]));
    }
    if (shown < length) line.Put("...");
    line.Put('"');
    switch (why) {
        case Refusal::UnknownSwitch:
            line.Put(" (try --help)");
            break;
        case Refusal::NoWindowId:
            line.Put(": no window id after it (/p WINDOW, try --help)");
            break;
        case Refusal::NotAWindowId:
            line.Put(": not a window id (decimal digits, at most 4294967295)");
            break;
        case Refusal::NoSuchWindow:
            line.Put(": no such window");
            break;
    }
    line.End();
}

void ReportRefusal(Refusal why, const char* text, size_t length) {
#ifdef _WIN32
    // A screen saver on Windows has no console; its host sees the status.
    (void)why;
    (void)text;
    (void)length;
#else
    // The debugger output is standard error here, and the test bench's
    // record, so the fuzzers' refusals are not written out by the million.
    char line[RefusalLineSize];
    FormatRefusal(why, text, length, line);
    OutputDebugStringA(line);
#endif
}
