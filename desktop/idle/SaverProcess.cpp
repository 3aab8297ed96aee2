/*
 * Finds the saver in this program's own folder and runs it as a child process, one at a time. A
 * saver that ends by itself is reported by the event loop to OnChild, which hands a wait status to
 * the callback given to Start. Stop, which the destructor also calls, ends and reaps the child
 * directly, without that callback.
 */
#include "desktop/idle/SaverProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-event.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace glimmora::idle {

bool FindSaverBesideUs(std::string& path, std::string& error) {
    char self[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for the zero added below.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        error = std::string("cannot read /proc/self/exe: ") + std::strerror(errno);
        return false;
    }
    self[length] = '\0';
    std::string folder(self);
    folder.erase(folder.find_last_of('/') + 1);
    path = folder + "glimmora";
    if (access(path.c_str(), X_OK) != 0) {
        error = "no glimmora to start beside this program (" + path + "): " + std::strerror(errno);
        return false;
    }
    return true;
}

SaverProcess::~SaverProcess() {
    Stop();
}

bool SaverProcess::Start(const std::string& path, std::function<void(int)> onEnded,
                         std::string& error) {
    if (Running()) {
        error = "the saver is already running";
        return false;
    }
    // The daemon blocks the signals its event loop handles; the saver must
    // start with none blocked and every handler at its default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // argv needs writable strings, hence the local copies, which have to last only until
    // posix_spawn returns.
    std::string program = path;
    std::string option = "/s";
    char* argv[] = {program.data(), option.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        // posix_spawn returns the error number itself, so errno is not consulted here.
        error = "cannot start " + path + ": " + std::strerror(failed);
        return false;
    }

    const int added =
        sd_event_add_child(loop_, &child_, pid, WEXITED, &SaverProcess::OnChild, this);
    if (added < 0) {
        // Without a watch it could not be reaped on the loop: end it now.
        pid_ = pid;
        // Stop does nothing unless pid_ is set, so the assignment has to come first.
        Stop();
        error = std::string("cannot watch the saver: ") + std::strerror(-added);
        return false;
    }
    pid_ = pid;
    onEnded_ = std::move(onEnded);
    return true;
}

int SaverProcess::OnChild(sd_event_source*, const siginfo_t* info, void* data) {
    auto* self = static_cast<SaverProcess*>(data);
    int status = 0;
    if (info->si_code == CLD_EXITED) {
        // Rebuilds the status in the form waitpid gives: exit code 3 becomes 0x0300, and an end by
        // signal 15 becomes 0x000f.
        status = W_EXITCODE(info->si_status, 0);
    } else {
        status = W_EXITCODE(0, info->si_status);
    }
    // The loop reaps the process once this returns.
    self->child_ = sd_event_source_disable_unref(self->child_);
    // Cleared before the callback runs, so a Stop called from there returns at once instead of
    // signalling a process that has already ended.
    self->pid_ = 0;
    if (self->onEnded_) self->onEnded_(status);
    return 0;
}

void SaverProcess::Stop() {
    // kill with a pid of zero or below would reach a whole group of processes.
    if (pid_ <= 0) return;
    // From here this process reaps the saver itself.
    child_ = sd_event_source_disable_unref(child_);
    kill(pid_, SIGTERM);
    const timespec step{0, 20 * 1000 * 1000};
    for (int waited = 0; waited < 150; ++waited) {  // three seconds
        // Zero means the saver still runs. Its pid, once reaped, and -1, when there is nothing to
        // wait for, both end the loop. The calling thread sleeps between tries, so the event loop
        // stands still meanwhile.
        if (waitpid(pid_, nullptr, WNOHANG) != 0) {
            pid_ = 0;
            return;
        }
        nanosleep(&step, nullptr);
    }
    // SIGKILL cannot be caught or ignored, so the wait that follows has no time limit.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

}  // namespace glimmora::idle
