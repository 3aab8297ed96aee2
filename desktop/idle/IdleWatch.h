// The daemon's one decision: start the saver now, or not yet.
//
// The saver starts when the session has gone idle, no saver of ours is
// running and no start guard holds it back. A guard that lets go while the
// session is still idle (a video ended, its player left the bus) starts it
// then. Once the saver has ended, the watch starts over: it takes a new idle
// stretch of the whole watched time, never the remains of the old one.
#pragma once

#include <functional>
#include <string>

namespace glimmora::idle {

class IdleWatch {
  public:
    struct Hooks {
        // True while something holds the saver back; why: one line.
        std::function<bool(std::string& why)> holdsBack;
        // Starts the saver; false (having said why) where it could not.
        std::function<bool()> startSaver;
        // One line for --verbose.
        std::function<void(const std::string&)> note;
        // Where given, a decision is not taken on the spot but asked for
        // here, and taken when the owner calls Decide: the daemon decides
        // from its event loop, once what waits on the bus has been read.
        std::function<void()> schedule;
    };

    explicit IdleWatch(Hooks hooks) : hooks_(std::move(hooks)) {}

    void OnIdle();
    void OnActive();
    void OnGuardChanged();
    void OnSaverEnded();
    // Started by other means than idle (a caller's SetActive).
    void OnSaverStarted() { saverRunning_ = true; }
    // Takes the decision asked for through the schedule hook.
    void Decide() { Consider(); }

    bool Idle() const { return idle_; }
    bool SaverRunning() const { return saverRunning_; }

  private:
    void Ask();
    void Consider();
    void Note(const std::string& line) {
        if (hooks_.note) hooks_.note(line);
    }

    Hooks hooks_;
    bool idle_ = false;
    bool saverRunning_ = false;
};

}  // namespace glimmora::idle
