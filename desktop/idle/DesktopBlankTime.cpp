/*
 * Asks GNOME and KDE for their blank times, as far as XDG_CURRENT_DESKTOP names them. GNOME is
 * asked by running a command and reading its output through a pipe, KDE by reading two settings
 * files from the user's config folder. The raw text goes to the FromGnomeIdleDelay and
 * FromKdeSettings parsers, and Earlier merges their results. Failures on the way are not reported:
 * they become empty text. The call blocks its caller, for about kGsettingsMs where the command
 * hangs.
 */
#include "desktop/idle/DesktopBlankTime.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>


extern char** environ;

namespace glimmora::idle {
namespace {

// The settings files and the command's answer are small; more is not theirs.
constexpr std::size_t kMostBytes = 64 * 1024;
constexpr int kGsettingsMs = 2000;

bool CurrentDesktopIs(const char* name) {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (desktops == nullptr) return false;
    // The variable is a colon-separated list; colons at both ends make whole entries match.
    // "ubuntu:GNOME" becomes ":ubuntu:GNOME:" and contains ":GNOME:", while "GNOME-Classic" alone
    // does not.
    const std::string list = std::string(":") + desktops + ":";
    return list.find(std::string(":") + name + ":") != std::string::npos;
}

// What `/usr/bin/gsettings get org.gnome.desktop.session idle-delay` prints,
// within a limit; empty where it could not say.
std::string GnomeIdleDelay() {
    const char* program = "/usr/bin/gsettings";
    if (access(program, X_OK) != 0) return "";
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 loses close-on-exec, so the child keeps its standard output while the
    // pipe's original descriptors close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>("get"),
                    const_cast<char*>("org.gnome.desktop.session"),
                    const_cast<char*>("idle-delay"), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the pipe would keep a writer here, read would never report the end, and a
    // finished answer would be thrown away at the deadline.
    close(pipeFds[1]);
    std::string output;
    if (failed == 0) {
        // One deadline covers all reads, so output that trickles in cannot extend it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGsettingsMs);
        char buffer[256];
        while (output.size() < kMostBytes) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            pollfd readable{pipeFds[0], POLLIN, 0};
            if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) {
                // A part is worse than nothing: "uint32 30" could be the start of "uint32 300".
                output.clear();  // too slow: not known
                break;
            }
            const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            output.append(buffer, static_cast<std::size_t>(got));
        }
        // Until waitpid reaps the child its pid cannot be reused, so the signal reaches no other
        // process.
        kill(pid, SIGKILL);  // gone already where it answered
        waitpid(pid, nullptr, 0);
    }
    close(pipeFds[0]);
    return output;
}

std::string ReadSmallFile(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer should the path be a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return "";
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while (text.size() < kMostBytes && (got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Relative values are ignored; with no absolute HOME either, the result is empty and KDE's
    // files are not read.
    if (config && *config == '/') return config;
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? std::string(home) + "/.config" : "";
}

}  // namespace

BlankTime ReadDesktopBlankTime() {
    BlankTime earliest;
    if (CurrentDesktopIs("GNOME")) earliest = Earlier(earliest, FromGnomeIdleDelay(GnomeIdleDelay()));
    if (CurrentDesktopIs("KDE")) {
        const std::string folder = ConfigFolder();
        if (!folder.empty())
            earliest = Earlier(earliest,
                               FromKdeSettings(ReadSmallFile(folder + "/powermanagementprofilesrc"),
                                               ReadSmallFile(folder + "/kscreenlockerrc")));
    }
    return earliest;
}

}  // namespace glimmora::idle
