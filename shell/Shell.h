// The saver shell: entry, command line, the saver window and its procedures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// Shell state. Everything here lives as long as the process.
extern int childPreview;              // 1: the window is a preview child of a given parent
extern int textOnly;                  // 1: ticks draw the text line instead of running the engine
extern uint32_t messageCount;         // messages that have reached SaverHandleMessage
extern int32_t lastMousePos;          // lParam of the last mouse move looked at, 0 for none yet
extern uint16_t timerId;              // low 16 bits of SetTimer's result, 0 when none runs
extern HFONT previewFont;             // the preview text's font, never freed
extern const uint16_t FrameInterval;  // timer period in milliseconds
extern HINSTANCE appInstance;         // the program's module handle
extern int tickInProgress;            // 1 while a tick's engine step or its failure box runs
extern int failedTicksInARow;         // engine steps that failed since the last one that worked
extern int quitCode;                  // the quit message's code when the window is destroyed

// Every value above back to what a new process starts with, for a program
// that runs the saver more than once in one process (the browser page, the
// tests). Kept beside the values themselves, so a new one is not forgotten.
void ResetShellState();

// Fixed values of the saver window.
constexpr UINT_PTR SaverTimer = 200;
constexpr uint32_t GraceMessages = 200;
// The grace in time: its messages are timer ticks, one every FrameInterval.
// A saver nobody could see for longer than this is past its grace.
constexpr DWORD GraceMilliseconds = GraceMessages * 30;
constexpr uint32_t MouseThreshold = 5;
// A step that fails is shown and the next one tried; a second failure in a
// row is taken as lasting, and the saver ends with this status (255).
constexpr int FailedTicksThatEnd = 2;
constexpr int LastingFailureCode = -1;
constexpr int FieldWidth = 640;
constexpr int FieldHeight = 480;
constexpr const char* SaverClassName = "WindowsScreenSaverClass";
constexpr const char* FullScreenTitle = "Screen Saver";
constexpr const char* PreviewTitle = "Preview";
constexpr const char* AboutCaption = "Glimmora 2";
extern const char AboutText[];

// The window procedure chain: SaverWndProc -> SaverHandleMessage -> DefSaverProc.
LRESULT CALLBACK SaverWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SaverHandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefSaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Entry: SaverStartup skips the program's name and ends the process with
// SaverMain's result; it never returns.
void SaverStartup();
LPSTR SkipProgramName(LPSTR commandLine);
int SaverMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandTail, int showCommand);
int RunPreview(const char* text);
// The preview's parent: decimal digits that fit in 32 bits, then the end of
// the text or a blank. False for anything else (no digits, too many, other
// characters straight after them); *handle is then left alone.
bool ParseWindowHandle(const char* text, uint32_t* handle);
int RunSaver(HWND parent);

// One line for the developer: the debugger output, and standard error.
void ReportShellFailure(const char* line);

// What the command line refuses; the process then ends with status 255.
enum class Refusal {
    UnknownSwitch,  // a letter other than s, p or c
    NoWindowId,     // /p with nothing after it
    NotAWindowId,   // /p with a text that is not decimal digits fitting 32 bits
    NoSuchWindow,   // /p with a number that names no window
};
// The line that says so, for a person at a terminal: `text` is the refused
// part of the command line (its first `length` bytes), echoed in quotes with
// anything but printable ASCII (and the quote and backslash themselves)
// written as \xNN, and cut after
// RefusalEchoLimit bytes, so a hostile argument can neither drive the
// terminal nor flood it. Ends with a newline; always fits in `out`.
constexpr size_t RefusalEchoLimit = 40;
constexpr size_t RefusalLineSize = 320;
void FormatRefusal(Refusal why, const char* text, size_t length, char (&out)[RefusalLineSize]);
// On Linux the line goes to the debugger output, which is standard error; a
// Windows saver has no console and stays silent, as its hosts expect.
void ReportRefusal(Refusal why, const char* text, size_t length);
