// glimmora-xscreensaver: what the command line and the environment of a
// screen-saver daemon ask for, and where the saver program lives.
//
// XScreenSaver (and MATE's screensaver) start a hack with --root, meaning "draw
// in the window named by XSCREENSAVER_WINDOW", or with --window-id ID. The hack
// hands that window to glimmora's preview path (/p <decimal id>) in hosted mode
// (GLIMMORA_HOSTED=1, see platform/x11/HostedMode.h): glimmora fills the window
// with a child window, takes the window for its whole screen and so runs the
// animated saver in it at any size, and leaves the input to the daemon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glimmora::hack {

constexpr const char* HackName = "glimmora-xscreensaver";
constexpr const char* WindowVariable = "XSCREENSAVER_WINDOW";
constexpr const char* SaverProgramName = "glimmora";

// Exit statuses of the hack itself (once glimmora runs, its own statuses apply).
constexpr int StatusUsage = 2;    // a command line or a window id that cannot be used
constexpr int StatusFailure = 1;  // no display, no such window, no saver program

struct HackRequest {
    enum class Action {
        RunInWindow,  // `window` is the X window to draw in
        RunOnRoot,    // --root without XSCREENSAVER_WINDOW: the display's root window
        ShowHelp,     // --help: print Usage() and succeed
        Refuse,       // `message` says why; exit with StatusUsage
    };
    Action action = Action::Refuse;
    uint32_t window = 0;
    std::string message;
};

// Reads a window id: decimal, or hexadecimal after 0x / 0X, blanks around it
// allowed. Ids 0 and above 0xFFFFFFFF are not windows. False when unusable.
bool ParseWindowId(const std::string& text, uint32_t* id);

// Decides from the arguments (without the program's name) and the value of
// XSCREENSAVER_WINDOW (null when unset). Options may start with one or two
// dashes; --window-id takes its value as the next argument or after '='.
// --window-id wins over --root; --root, or XSCREENSAVER_WINDOW alone, draws in
// the window XSCREENSAVER_WINDOW names. --fps, --install, --window and
// --visual VALUE are accepted and ignored.
HackRequest ParseHackArguments(const std::vector<std::string>& args, const char* windowVariable);

// The usage text for --help and after a refusal.
std::string Usage();

// Where to look for the saver program, in order: beside the hack (the build
// folder), then in `hackToBin` (the installed layout: relative to the hack's
// folder, or an absolute folder). `hackDir` is the folder of the running hack;
// when it is unknown ("") or relative, only absolute folders are looked in:
// an absolute `hackToBin`, then `installedBins`. Never a path relative to the
// current folder; the list may be empty.
std::vector<std::string> SaverProgramCandidates(const std::string& hackDir,
                                                const std::string& hackToBin,
                                                const std::vector<std::string>& installedBins);

// The first candidate that is an executable regular file, or "" for none.
std::string FindSaverProgram(const std::vector<std::string>& candidates);

// The arguments that run glimmora's preview path in `window`: {program, "/p", decimal id}.
std::vector<std::string> SaverArguments(const std::string& program, uint32_t window);

// The environment glimmora runs with: `current` (NAME=value entries, null at
// the end; null for none) with GLIMMORA_HOSTED=1 in place of any value it had.
std::vector<std::string> SaverEnvironment(const char* const* current);

}  // namespace glimmora::hack
