// The headless back-end: the test bench under every engine and shell test.
//
// No display and no waiting: the clock is driven by the test (a wait for a
// timer moves it forward to the timer's due time), message boxes are recorded
// and answered at once, and everything the program draws stays readable.
// Every platform call is recorded with its arguments and result, and any
// call can be made to answer a chosen result at its n-th occurrence.
//
// Call Reset() at the start of each test.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/core/Backend.h"
#include "platform/core/CallTrace.h"

namespace glimmora::headless {

using platform::CallRecord;
using platform::InputEvent;
using platform::NativeId;
using platform::PageView;

// Forgets all windows, classes, timers, messages, device contexts, DirectDraw
// objects, recorded calls, faults, boxes and drawings; the clock goes back to
// 0, the screen to 640 x 480, pages to their default pitch and fill.
void Reset();

// --- Recorded calls.
const std::vector<CallRecord>& Calls();
std::vector<CallRecord> CallsNamed(const std::string& name);
// The names of the calls in order, "object.name" for methods.
std::vector<std::string> CallNames();
void ClearCalls();
// Recording is on after Reset(); long runs may switch it off.
void SetRecording(bool on);

// --- Faults. The call `call` (as recorded: "IDirectDrawSurface::Lock",
// "GetDC", ...) made on `object` (any object when empty) answers `result`
// without doing anything, from its `nth` occurrence after the fault was set
// on, `times` times in a row (kEveryTime: from then on). Out-parameters of
// DirectDraw calls are set to NULL. Several faults may be set; the first one
// that applies answers.
constexpr int kEveryTime = -1;
void FailCall(const std::string& call, long long result, int nth = 1, int times = 1,
              const std::string& object = std::string());

// --- The clock.
DWORD Now();
void SetNow(DWORD milliseconds);
void Advance(DWORD milliseconds);
// Every timeGetTime call moves the clock on by this much after reading it, so
// time passes while the program works (0 after Reset()).
void SetAutoAdvance(DWORD millisecondsPerRead);

// --- The screen and the pages of new flipping chains.
// The screen: one monitor of this size (640 x 480 after Reset()).
void SetScreenSize(int width, int height);
// A screen of several monitors: SetScreenSize gives the whole screen (what a
// question without a window is answered), this the monitor that holds any
// window (what a question about a window is answered).
void SetMonitorSize(int width, int height);
// Bytes from one row of a page to the next; values below the width are ignored.
void SetPagePitch(LONG pitch);
// What a new page holds before anything is drawn.
void SetPageFill(BYTE fill);

// What the primary surface shows and what the back buffer holds (pixels null
// when there is no flipping chain), and the palette attached to the primary
// (null when none).
PageView ShownPage();
PageView HiddenPage();
const PALETTEENTRY* ShownPalette();
BYTE PixelAt(const PageView& page, int x, int y);
// How often a page was handed to the display, and how often the program
// waited for a frame.
int PresentCount();
int FrameWaits();

// --- Windows.
struct OpenedWindow {
    HWND handle;
    std::string className;
    std::string title;
    NativeId parent;
    int x, y, width, height;
    bool topmost;
    bool cursorVisible;
};
// Our windows that are open, oldest first.
std::vector<OpenedWindow> OpenWindows();
// Windows brought to the front with SetForegroundWindow, in order.
const std::vector<HWND>& RaisedWindows();

// A window of another process: a preview parent, or a saver already running.
HWND AddForeignWindow(NativeId id, int width, int height, const std::string& className = "",
                      const std::string& title = "");
// The foreign window goes away, taking our child windows inside it along.
void RemoveForeignWindow(HWND window);

// --- Input, delivered when the clock reaches `at`. An event whose window is
// 0 goes to our newest open window.
void ScheduleInput(DWORD at, const InputEvent& event);
InputEvent KeyPress(UINT virtualKey, bool alt = false);
InputEvent ButtonPress(int button, int x, int y);
InputEvent MouseMove(int x, int y);
InputEvent FocusLoss();
InputEvent CloseRequest();

// --- Whether anything the program shows can be seen (true after Reset()):
// now, or from the moment the clock reaches `at`. A change wakes a program
// that waits, as the real back-ends' do.
void SetSeen(bool seen);
void ScheduleSeen(DWORD at, bool seen);
// How often the program waited for an event or a timer (looks that do not
// wait are not counted): its wake-ups.
int Waits();

// --- What the program showed.
struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
// The button every box answers (IDOK after Reset()).
void SetMessageBoxAnswer(int answer);

// Everything sent with OutputDebugStringA, joined.
const std::string& DebugOutput();

struct TextRecord {
    bool intoPage;  // drawn into a DirectDraw page, else into a window
    HWND window;    // for text drawn into a window
    int x, y;
    std::string text;
    int fontHeight;
    std::string fontFace;
    COLORREF textColour;
    COLORREF backColour;
    BYTE ink, paper;  // the palette indexes used in a page
};
const std::vector<TextRecord>& TextDrawn();

struct FillRecord {
    HWND window;
    RECT rect;
    COLORREF colour;
};
const std::vector<FillRecord>& Fills();

// The size of a character cell of the stand-in font used for text in pages:
// every character other than a blank is a solid block of ink inside its cell,
// one pixel in from the sides and two from the top and bottom.
int CellWidth(int fontHeight);
int CellHeight(int fontHeight);

}  // namespace glimmora::headless
