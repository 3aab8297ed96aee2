// The saver glimmora-idle starts: `glimmora /s`, the one installed beside
// this program, watched on the daemon's event loop and reaped when it ends.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <string>

struct sd_event;
struct sd_event_source;

namespace glimmora::idle {

// The glimmora in the folder of this program's own file (/proc/self/exe):
// never one found through the current folder or PATH.
bool FindSaverBesideUs(std::string& path, std::string& error);

class SaverProcess {
  public:
    explicit SaverProcess(sd_event* loop) : loop_(loop) {}
    ~SaverProcess();
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    // Starts PATH /s; onEnded gets its wait status once it has been reaped.
    bool Start(const std::string& path, std::function<void(int status)> onEnded,
               std::string& error);
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Ends a running saver: SIGTERM, and SIGKILL if it has not gone within a
    // few seconds. Waits for it, so nothing is left behind.
    void Stop();

  private:
    static int OnChild(sd_event_source* source, const siginfo_t* info, void* self);

    sd_event* loop_;
    sd_event_source* child_ = nullptr;
    pid_t pid_ = 0;
    std::function<void(int)> onEnded_;
};

}  // namespace glimmora::idle
