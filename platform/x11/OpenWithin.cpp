// Shared with glimmora-idle, which links nothing else of the back-end: so it
// reads Xlib's header itself rather than XHeaders.h (nothing here meets the
// event names XHeaders.h guards against).
#include "platform/x11/OpenWithin.h"

#include <X11/Xlib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace glimmora::x11 {

namespace {

// One opening at a time in the whole process.
struct Attempt {
    std::mutex mutex;
    std::condition_variable finished;
    bool helperInXlib = false;  // a helper has not yet come back from Xlib
    bool givenUp = false;       // ... and its caller no longer waits for it
    bool done = false;          // the helper's answer is there to take
    OpenResult result = OpenResult::NoServer;
    Display* display = nullptr;
};

// Made once and never freed: a helper given up on may come back (a late
// answer) while the process ends and destroys its static objects.
Attempt& TheAttempt() {
    static Attempt* attempt = new Attempt;
    return *attempt;
}

struct Request {
    std::string name;
    bool named;
    FirstRequests first;
};

// A display the first requests refused is still open: closed by whoever
// takes the answer.
OpenResult OpenAndAsk(const Request& request, Display*& display) {
    display = XOpenDisplay(request.named ? request.name.c_str() : nullptr);
    if (display == nullptr) return OpenResult::NoServer;
    if (request.first != nullptr && !request.first(display)) return OpenResult::Refused;
    return OpenResult::Opened;
}

// Displays of helpers given up on: never closed (that would be an Xlib call
// beside the caller's), kept for the life of the process.
std::vector<Display*>& LeftBehind() {
    static auto* kept = new std::vector<Display*>();
    return *kept;
}

void* Helper(void* data) {
    const Request* request = static_cast<const Request*>(data);
    Display* display = nullptr;
    const OpenResult result = OpenAndAsk(*request, display);
    delete request;

    Attempt& attempt = TheAttempt();
    std::lock_guard<std::mutex> lock(attempt.mutex);
    if (attempt.givenUp) {
        // Nobody takes this display now, and Xlib is no longer ours to use.
        // Ending the connection is enough; the little Xlib kept for it is
        // left behind, on purpose, where the leak checker sees it kept.
        if (display != nullptr) {
            close(ConnectionNumber(display));
            LeftBehind().push_back(display);
        }
        attempt.helperInXlib = false;
        attempt.givenUp = false;
        return nullptr;
    }
    if (result == OpenResult::Refused) {
        // The caller still waits, making no X call: the server answers (it
        // just did), so closing is quick.
        XCloseDisplay(display);
        display = nullptr;
    }
    attempt.helperInXlib = false;
    attempt.result = result;
    attempt.display = display;
    attempt.done = true;
    attempt.finished.notify_all();
    return nullptr;
}

// Starts the helper with every signal blocked, so signals stay the calling
// thread's: handled there as before, or ending the process by default.
bool StartHelper(Request* request) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, Helper, request) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

}  // namespace

OpenResult OpenDisplayWithin(const char* name, int milliseconds, FirstRequests first,
                             Display*& display) {
    display = nullptr;
    Attempt& attempt = TheAttempt();
    std::unique_lock<std::mutex> lock(attempt.mutex);
    // An earlier helper still waits inside Xlib for a server that did not
    // answer: no second connection beside it.
    if (attempt.helperInXlib) return OpenResult::TimedOut;

    auto* request = new Request{name ? name : "", name != nullptr, first};
    if (!StartHelper(request)) {
        // No thread to be had (the process is at its limits): open here,
        // without the time limit, rather than not at all.
        lock.unlock();
        const OpenResult result = OpenAndAsk(*request, display);
        delete request;
        if (result == OpenResult::Refused) {
            XCloseDisplay(display);
            display = nullptr;
        }
        return result;
    }
    attempt.helperInXlib = true;
    attempt.givenUp = false;
    attempt.done = false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (!attempt.finished.wait_until(lock, deadline, [&attempt] { return attempt.done; })) {
        attempt.givenUp = true;
        return OpenResult::TimedOut;
    }
    attempt.done = false;
    display = attempt.display;
    attempt.display = nullptr;
    return attempt.result;
}

}  // namespace glimmora::x11
