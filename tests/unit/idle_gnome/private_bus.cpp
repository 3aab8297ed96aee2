/*
 * Runs a dbus-daemon on a socket in a temporary folder and plays GNOME's services on it from a
 * thread of their own. Handlers on that thread record the calls they get and answer from flags the
 * test sets. The test acts on the fake's connection by queueing steps, which the thread runs
 * between rounds of message handling. One mutex guards both the queue and the record, and once the
 * thread runs, the connection is left to it until the join.
 */
#include "private_bus.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace glimmora::idle::testing {

// Failures end up in problem_ instead of being thrown, so a fixture can skip its tests where no
// daemon can run.
PrivateBus::PrivateBus() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/glimmora-idle-bus.XXXXXX";
    if (!mkdtemp(pattern)) {
        problem_ = "no private folder";
        return;
    }
    folder_ = pattern;
    const std::string socket = folder_ + "/bus";
    address_ = "unix:path=" + socket;
    std::string addressOption = "--address=" + address_;
    // With --nofork the daemon stays our direct child, so daemon_ is the process to signal and
    // wait for.
    const char* argv[] = {"dbus-daemon", "--session",           "--nofork",
                          "--nosyslog",  addressOption.c_str(), nullptr};
    if (posix_spawnp(&daemon_, "dbus-daemon", nullptr, nullptr, const_cast<char**>(argv),
                     environ) != 0) {
        // A failed spawn leaves the pid unspecified; -1 keeps the destructor from signalling
        // anything.
        daemon_ = -1;
        problem_ = "no dbus-daemon (Debian package dbus-daemon)";
        return;
    }
    struct stat info {};
    // The spawn returns before the daemon listens, so wait for its socket: 500 tries of 10 ms make
    // the 5 s.
    for (int i = 0; i < 500 && stat(socket.c_str(), &info) != 0; ++i) usleep(10000);
    if (stat(socket.c_str(), &info) != 0) problem_ = "dbus-daemon made no socket within 5 s";
}

// The daemon is reaped before its folder goes, so it leaves no zombie and no longer uses the
// socket. The pid check matters because kill() takes 0 and negative pids as groups of processes.
PrivateBus::~PrivateBus() {
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

// The caller owns the connection. With a null loop nothing dispatches it, and the caller must
// flush or process it. Null comes back if it cannot start.
sd_bus* PrivateBus::Connect(sd_event* loop) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    sd_bus_set_address(bus, address_.c_str());
    // Makes sd-bus introduce itself to the daemon and get a unique name; it must be set before the
    // start.
    sd_bus_set_bus_client(bus, 1);
    if (sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    if (loop) sd_bus_attach_event(bus, loop, SD_EVENT_PRIORITY_NORMAL);
    return bus;
}

namespace {

FakeGnome* Self(void* data) {
    return static_cast<FakeGnome*>(data);
}

// Recorded before the reply goes out, so a client that has its answer can count on finding the
// call in Calls().
int AddIdleWatch(sd_bus_message* call, void* data, sd_bus_error*) {
    uint64_t interval = 0;
    sd_bus_message_read(call, "t", &interval);
    Self(data)->Record("AddIdleWatch(" + std::to_string(interval) + ")");
    return sd_bus_reply_method_return(call, "u", Self(data)->NextWatchId());
}

// Takes its id from the same source as the idle watches, so no two watches share one.
int AddUserActiveWatch(sd_bus_message* call, void* data, sd_bus_error*) {
    Self(data)->Record("AddUserActiveWatch()");
    return sd_bus_reply_method_return(call, "u", Self(data)->NextWatchId());
}

int RemoveWatch(sd_bus_message* call, void* data, sd_bus_error*) {
    uint32_t id = 0;
    sd_bus_message_read(call, "u", &id);
    Self(data)->Record("RemoveWatch(" + std::to_string(id) + ")");
    return sd_bus_reply_method_return(call, "");
}

int IsInhibited(sd_bus_message* call, void* data, sd_bus_error* error) {
    uint32_t flags = 0;
    sd_bus_message_read(call, "u", &flags);
    Self(data)->Record("IsInhibited(" + std::to_string(flags) + ")");
    // Checked before the hang, so with both flags set the caller gets the error. Its text reaches
    // the guard's own message.
    if (Self(data)->failInhibitQuery)
        return sd_bus_error_set(error, "org.gnome.SessionManager.Error.General", "not now");
    // Never answered: a manager that hangs.
    if (Self(data)->hangInhibitQuery) return 0;
    // Only a query that includes bit 8 sees the inhibition: IsInhibited(8) gives true while
    // idleInhibited is set, IsInhibited(4) gives false.
    return sd_bus_reply_method_return(call, "b", (flags & 8) && Self(data)->idleInhibited);
}

// Also called when a change of the property is emitted, so a test must set the flag before it
// queues the signal.
int InhibitedActions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                     void* data, sd_bus_error*) {
    return sd_bus_message_append(reply, "u", Self(data)->idleInhibited ? 8u : 0u);
}

int ShieldGetActive(sd_bus_message* call, void* data, sd_bus_error*) {
    Self(data)->Record("GetActive()");
    return sd_bus_reply_method_return(call, "b", Self(data)->shieldActive ? 1 : 0);
}

int PowerSaveMode(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
                  sd_bus_error*) {
    return sd_bus_message_append(reply, "i", static_cast<int32_t>(Self(data)->powerSaveMode));
}

const sd_bus_vtable shieldVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetActive", "", "b", ShieldGetActive, 0),
    SD_BUS_SIGNAL("ActiveChanged", "b", 0),
    SD_BUS_VTABLE_END,
};

// Without the emits-change flag, sd_bus_emit_properties_changed refuses the property and the
// test's signal is not sent.
const sd_bus_vtable displayConfigVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("PowerSaveMode", "i", PowerSaveMode, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable idleMonitorVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("AddIdleWatch", "t", "u", AddIdleWatch, 0),
    SD_BUS_METHOD("AddUserActiveWatch", "", "u", AddUserActiveWatch, 0),
    SD_BUS_METHOD("RemoveWatch", "u", "", RemoveWatch, 0),
    SD_BUS_SIGNAL("WatchFired", "u", 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable sessionManagerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("IsInhibited", "u", "b", IsInhibited, 0),
    SD_BUS_PROPERTY("InhibitedActions", "u", InhibitedActions, 0,
                    SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

}  // namespace

// The names are taken before the thread starts, so a client can call the services as soon as
// Ready() holds. Each early return leaves ready_ unset and no thread running.
FakeGnome::FakeGnome(const std::string& address, bool idleMonitor, bool sessionManager,
                     bool screen) {
    if (sd_bus_new(&bus_) < 0) return;
    sd_bus_set_address(bus_, address.c_str());
    sd_bus_set_bus_client(bus_, 1);
    if (sd_bus_start(bus_) < 0) return;
    // Each service is one object whose interface is named as its bus name.
    if (idleMonitor && !Serve("/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor",
                              idleMonitorVtable))
        return;
    if (sessionManager &&
        !Serve("/org/gnome/SessionManager", "org.gnome.SessionManager", sessionManagerVtable))
        return;
    if (screen && (!Serve("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", shieldVtable) ||
                   !Serve("/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig",
                          displayConfigVtable)))
        return;
    ready_ = true;
    thread_ = std::thread([this] { Run(); });
}

// The thread must be joined before the connection is released, since Run() uses it until its last
// round.
FakeGnome::~FakeGnome() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    sd_bus_flush_close_unref(bus_);
}

// Returns before the step has run; a test has to wait for its effect.
void FakeGnome::Do(std::function<void(sd_bus*)> step) {
    std::lock_guard<std::mutex> lock(mutex_);
    steps_.push_back(std::move(step));
}

bool FakeGnome::Serve(const char* path, const char* name, const sd_bus_vtable* vtable) {
    // The object is added before the name is requested, so whoever sees the name finds the object.
    // Flags of 0 mean no queueing: a name owned by another connection is a failure.
    if (sd_bus_add_object_vtable(bus_, nullptr, path, name, vtable, this) < 0 ||
        sd_bus_request_name(bus_, name, 0) < 0)
        return false;
    names_.emplace_back(name);
    return true;
}

// Gives up the names but keeps the connection open, which clients see as the services leaving the
// bus. The list is copied into the step because it runs later, on the other thread.
void FakeGnome::Leave() {
    Do([names = names_](sd_bus* bus) {
        for (const std::string& name : names) sd_bus_release_name(bus, name.c_str());
    });
}

std::vector<std::string> FakeGnome::Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void FakeGnome::Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

void FakeGnome::Run() {
    while (!stop_) {
        std::vector<std::function<void(sd_bus*)>> steps;
        {
            // Swapped out under the lock and run without it, so a slow step does not block Do() or
            // Calls().
            std::lock_guard<std::mutex> lock(mutex_);
            steps.swap(steps_);
        }
        for (auto& step : steps) step(bus_);
        if (!steps.empty()) sd_bus_flush(bus_);
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        // Waits at most 10 ms (the value is in microseconds), since neither a queued step nor
        // stop_ wakes it.
        sd_bus_wait(bus_, 10000);
    }
}

}  // namespace glimmora::idle::testing
