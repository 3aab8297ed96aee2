// What glimmora-idle watches: one idle source per desktop, behind one small
// interface, as the saver's back-ends are.
//
// A source tells whether the session has been idle for the watched time. It
// is opened once at start, attaches whatever it needs (a Wayland or X
// connection's file descriptor, a D-Bus match, a timer) to the daemon's one
// event loop, and from then on only calls its listener. It never starts
// anything itself and never holds the session awake.
//
// The daemon tries the openers in its order of preference (ChooseIdleSource)
// and keeps the first that opens; each opener that cannot work on this
// session says why in one line and returns null.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/idle/BlankTime.h"

#include "platform/linux_desktop/StartAnswer.h"

struct sd_event;
struct sd_bus;

namespace glimmora::idle {

// Implemented by the daemon.
class IdleListener {
  public:
    // The session has had no input for the watched time.
    virtual void OnIdle() = 0;
    // Input again after OnIdle. The source then watches for the next idle
    // stretch by itself: after each OnActive, OnIdle comes again once the
    // session has been idle for the whole watched time.
    virtual void OnActive() = 0;
    // The source can no longer watch (its compositor, X server or bus went
    // away); why: one line. The daemon ends.
    virtual void OnLost(const std::string& why) = 0;

  protected:
    ~IdleListener() = default;
};

class StartGuard;

struct IdleSourceContext {
    sd_event* loop;        // the daemon's event loop; every source attaches to it
    sd_bus* sessionBus;    // the session bus, or null where there is none
    unsigned idleMs;       // the watched time, in milliseconds (at least 1000)
    IdleListener* listener;
    // How long a display server may take to answer the opening's questions;
    // one that has not by then is taken for hung and its source refuses.
    int answerMs = linux_desktop::kStartAnswerMilliseconds;
};

class IdleSource {
  public:
    virtual ~IdleSource() = default;
    // The name the daemon prints on its start-up line, e.g. "ext-idle-notify-v1".
    virtual const char* Name() const = 0;
    // The saver has ended: watch for a whole new idle stretch from now,
    // whatever the desktop made of the last one. (A compositor that held
    // back "resumed" while an idle inhibitor existed would otherwise never
    // say "idle" again.) Sources whose desktop starts over by itself on the
    // next input need nothing.
    virtual void Rearm() {}
    // The display server's own blank, where its connection can tell (the X
    // server's saver and DPMS times); asked once at start.
    virtual BlankTime ServerBlankTime() { return {}; }
    // Watch for this long from now on (the start's choice, once the
    // server's own blank is known).
    virtual void SetWatchedTime(unsigned idleMs) { (void)idleMs; }
    // A guard of the source's own, where its display server can say that a
    // program asked it not to blank (the X server's saver suspended); null
    // where it cannot. Asked once, after the start.
    virtual std::unique_ptr<StartGuard> OwnGuard();
};

// "did not answer within 5 s": how a source's refusal ends when its server
// took the connection but did not answer in time.
inline std::string DidNotAnswerWithin(int answerMs) {
    return "did not answer within " + (answerMs % 1000 == 0 ? std::to_string(answerMs / 1000) + " s"
                                                            : std::to_string(answerMs) + " ms");
}

// Each returns null, with one line in whyNot, where its desktop does not offer it.
std::unique_ptr<IdleSource> OpenExtIdleNotifier(const IdleSourceContext& context, std::string& whyNot);
std::unique_ptr<IdleSource> OpenKdeIdle(const IdleSourceContext& context, std::string& whyNot);
std::unique_ptr<IdleSource> OpenMutterIdleMonitor(const IdleSourceContext& context, std::string& whyNot);
std::unique_ptr<IdleSource> OpenX11ScreenSaver(const IdleSourceContext& context, std::string& whyNot);

// What can hold the saver back when the session has gone idle: something that
// asked the session to stay awake, or a locked session. Asked once each time
// the session goes idle, and again whenever a guard says its state changed.
class StartGuard {
  public:
    virtual ~StartGuard() = default;
    virtual const char* Name() const = 0;
    // True while this guard holds the saver back; why: one line for --verbose.
    virtual bool HoldsBack(std::string& why) = 0;

    // The daemon's callback for when what this guard holds back may have
    // changed (an inhibitor was released, its client went away, the session
    // was unlocked), so a session still idle can be looked at again.
    void OnChange(std::function<void()> callback) { changed_ = std::move(callback); }

    // The daemon's callback for when the desktop covers the screen itself
    // (its lock screen, its own blank, monitors switched off: covered, with
    // one line why) and when it stops (not covered). A saver never shows
    // under or over the desktop's own.
    void OnCoverChanged(std::function<void(bool covered, const std::string& why)> callback) {
        coverChanged_ = std::move(callback);
    }

  protected:
    void Changed() {
        if (changed_) changed_();
    }
    void CoverChanged(bool covered, const std::string& why) {
        if (coverChanged_) coverChanged_(covered, why);
    }

  private:
    std::function<void()> changed_;
    std::function<void(bool, const std::string&)> coverChanged_;
};

inline std::unique_ptr<StartGuard> IdleSource::OwnGuard() { return nullptr; }

// GNOME's session manager: holds back while an application has inhibited idle.
// Null, with one line in whyNot, where there is no session bus. Asked by its
// well-known name, so one that starts later is asked too.
std::unique_ptr<StartGuard> OpenGnomeSessionInhibit(sd_bus* sessionBus, std::string& whyNot);

// GNOME's own screen shield (org.gnome.ScreenSaver: its blank and its lock)
// and Mutter's power saving (the monitors switched off): holds back while
// either is on, and says when they come. Null, with one line in whyNot,
// where there is no session bus.
std::unique_ptr<StartGuard> OpenGnomeScreenGuard(sd_bus* sessionBus, std::string& whyNot);

}  // namespace glimmora::idle
