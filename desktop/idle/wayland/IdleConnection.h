// What both Wayland idle sources share: the connection to the compositor,
// the globals they need (the first seat and the idle protocols offered),
// and its place on the daemon's event loop.
//
// The compositor does the watching: it sends "idle" after the watched time
// without input and "resumed" at the next input, and it already honours
// idle inhibitors (a video playing, a presentation). So a source only
// forwards those two events to its listener.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "desktop/idle/IdleSource.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct sd_event_source;

namespace glimmora::idle {

class IdleConnection {
  public:
    // Null, with one line in whyNot, when there is no Wayland session to
    // connect to or its first round trip fails or is not answered in
    // context.answerMs.
    static std::unique_ptr<IdleConnection> Open(const IdleSourceContext& context,
                                                std::string& whyNot);
    ~IdleConnection();
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;

    wl_seat* Seat() const { return seat_; }
    // The global's name and the version to bind, 0 when the compositor does
    // not offer that interface.
    struct Global {
        unsigned name = 0;
        unsigned version = 0;
    };
    Global Find(const char* interfaceName) const;
    wl_registry* Registry() const { return registry_; }

    // Starts dispatching on the daemon's loop; events go to the objects'
    // listeners, a lost connection to the context's listener. False, with
    // whyNot, when the compositor refuses or does not answer the requests
    // made so far, or the loop refuses the file descriptor.
    bool Attach(std::string& whyNot);

  private:
    explicit IdleConnection(const IdleSourceContext& context) : context_(context) {}
    static int OnReadable(sd_event_source* source, int fd, unsigned events, void* self);
    static int OnPrepare(sd_event_source* source, void* self);
    void Lose(const std::string& why);

    IdleSourceContext context_;
    std::string name_;  // WAYLAND_DISPLAY, for the messages
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::map<std::string, Global> globals_;  // by interface name
    sd_event_source* readable_ = nullptr;
};

}  // namespace glimmora::idle
