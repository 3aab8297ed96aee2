// The report of a failed DirectDraw call.
#pragma once

#include "platform/platform.h"

// Reports a failed DirectDraw call and tells whether it did: 0 when `result`
// is 0 (nothing happens), 1 otherwise, after the report has been written to
// "DDError.txt" (replacing the last one), sent to the debugger and shown in a
// message box owned by `window`, over the display handed back to GDI with
// readable colours in palette entries 0 to 15. `ddraw` may be null.
int ReportDDError(HWND window, LPDIRECTDRAW ddraw, HRESULT result, const char* sourceFile,
                  int line);

// The symbolic name of a DirectDraw result, or "UNKNOWN".
const char* DDErrorName(HRESULT result);
