// A session bus of the test's own (dbus-daemon in a private folder), and a
// thread answering on it for GNOME's idle monitor and session manager as
// the tests set them up. The code under test talks to them over the real
// bus, with sd-bus, on an event loop of the test's own.
#pragma once

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace glimmora::idle::testing {

class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    // Empty when the bus runs; otherwise why not (the test skips).
    const std::string& Problem() const { return problem_; }
    const std::string& Address() const { return address_; }
    // A client connection on the bus, attached to loop.
    sd_bus* Connect(sd_event* loop);

  private:
    std::string folder_;
    std::string address_;
    std::string problem_;
    pid_t daemon_ = -1;
};

// The services, answered from a thread of their own on a connection of their
// own. Every call is recorded; the tests queue signals and changes with Do.
// With screen, also the shell's screen shield (org.gnome.ScreenSaver) and
// Mutter's display configuration (its PowerSaveMode).
class FakeGnome {
  public:
    FakeGnome(const std::string& address, bool idleMonitor, bool sessionManager,
              bool screen = false);
    ~FakeGnome();
    bool Ready() const { return ready_; }

    // Runs on the service's thread, between two messages.
    void Do(std::function<void(sd_bus*)> step);
    // Leaves the bus: its names go.
    void Leave();

    // What the services were asked, as "Method(argument)", in order.
    std::vector<std::string> Calls();
    // The session manager's idle inhibit: its answer to IsInhibited(8).
    std::atomic<bool> idleInhibited{false};
    // The session manager answers IsInhibited with an error.
    std::atomic<bool> failInhibitQuery{false};
    // The session manager never answers IsInhibited.
    std::atomic<bool> hangInhibitQuery{false};
    // The shield's answer to GetActive, and the monitors' power saving mode
    // (0 on, 3 off); their signals are the tests' to send.
    std::atomic<bool> shieldActive{false};
    std::atomic<int> powerSaveMode{0};

    void Record(const std::string& call);
    uint32_t NextWatchId() { return ++lastWatch_; }

  private:
    // Serves one object under its own bus name; false where that fails.
    bool Serve(const char* path, const char* name, const sd_bus_vtable* vtable);
    void Run();

    sd_bus* bus_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ready_{false};
    std::mutex mutex_;
    std::vector<std::function<void(sd_bus*)>> steps_;
    std::vector<std::string> calls_;
    std::vector<std::string> names_;  // the bus names it owns, for Leave
    std::atomic<uint32_t> lastWatch_{0};
};

}  // namespace glimmora::idle::testing
