// The report of a failed DirectDraw call: log file, debugger, palette
// hand-back and message box.
#include <cstdio>

#include "display/DDError.h"
#include "display/ReportLog.h"

namespace {

constexpr int kReportSize = 1024;
constexpr const char* kLogFile = "DDError.txt";

// Entries 0 to 15 of the GDI palette: black, pure primaries, magenta and white,
// so that the message box over the display can be read.
const PALETTEENTRY kGdiColours[16] = {
    {0, 0, 0, 0},   {255, 0, 0, 0}, {0, 255, 0, 0},   {0, 0, 255, 0},
    {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0},   {255, 0, 0, 0},
    {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 0, 255, 0}, {255, 0, 0, 0},
    {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0},   {255, 255, 255, 0},
};

// The log holds the report and an empty line, every line ended by CR LF, on
// every system alike: the line ends are spelled out here and the bytes
// written as they are.
void WriteLog(const char* text) {
    char bytes[2 * kReportSize + 4];  // each character may gain a CR
    size_t size = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') bytes[size++] = '\r';
        bytes[size++] = *c;
    }
    for (const char* c = "\r\n\r\n"; *c != '\0'; ++c) bytes[size++] = *c;
    WriteReportLog(kLogFile, bytes, size);
}

// Shows the page GDI draws on and gives its palette readable colours.
void HandDisplayToGdi(LPDIRECTDRAW ddraw) {
    if (ddraw == nullptr) return;
    ddraw->FlipToGDISurface();
    LPDIRECTDRAWSURFACE surface = nullptr;
    if (ddraw->GetGDISurface(&surface) != DD_OK || surface == nullptr) return;
    LPDIRECTDRAWPALETTE palette = nullptr;
    if (surface->GetPalette(&palette) == DD_OK && palette != nullptr) {
        PALETTEENTRY colours[16];
        for (int i = 0; i < 16; ++i) colours[i] = kGdiColours[i];
        palette->SetEntries(0, 0, 16, colours);
        palette->Release();
    }
    surface->Release();
}

}  // namespace

int ReportDDError(HWND window, LPDIRECTDRAW ddraw, HRESULT result, const char* sourceFile,
                  int line) {
    if (result == 0) return 0;
    char text[kReportSize];
    std::snprintf(text, sizeof text, "DirectDraw error = %s\nSource file: %s\nLine no: %d",
                  DDErrorName(result), sourceFile ? sourceFile : "", line);
    WriteLog(text);
    OutputDebugStringA(text);
    HandDisplayToGdi(ddraw);
    MessageBoxA(window, text, "DirectDraw error", MB_OK);
    return 1;
}
