// The Inhibit and UnInhibit calls of org.freedesktop.ScreenSaver where
// glimmora-idle owns the name, without the bus: what each caller gets back
// and what the log says. The bus binding (ScreenSaverGuard) only reads the
// call's arguments, passes the caller's unique name, and sends the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/idle/InhibitorTable.h"

namespace glimmora::idle {

class ScreenSaverInhibitors {
  public:
    // The reason xdg-screensaver gives: its inhibitor stays when the caller
    // leaves the bus, until the cookie is given back.
    static constexpr const char* kOneShotCaller = "xdg-screensaver";

    // An answer to one call: a cookie, or a D-Bus error's name and message.
    struct Answer {
        std::uint32_t cookie = 0;
        const char* errorName = nullptr;
        std::string errorMessage;
        bool Ok() const { return errorName == nullptr; }
    };

    explicit ScreenSaverInhibitors(
        InhibitorTable::CookieSource cookies = &InhibitorTable::RandomCookie)
        : table_(std::move(cookies)) {}

    // note gets one line for --verbose about each inhibitor taken or let go.
    void OnNote(std::function<void(const std::string&)> note) { note_ = std::move(note); }
    // removed gets the cookie of each inhibitor let go, however it went.
    void OnRemoved(std::function<void(std::uint32_t)> removed) { removed_ = std::move(removed); }

    Answer Inhibit(const std::string& client, const std::string& application,
                   const std::string& reason);
    // The same error for a cookie of another client and one nobody holds.
    Answer UnInhibit(const std::string& client, std::uint32_t cookie);
    // The client left the bus; true where that let go of the last inhibitor.
    bool ClientLeft(const std::string& client);

    const InhibitorTable& Table() const { return table_; }

  private:
    void Note(const std::string& line) {
        if (note_) note_(line);
    }

    InhibitorTable table_;
    std::function<void(const std::string&)> note_;
    std::function<void(std::uint32_t)> removed_;
};

}  // namespace glimmora::idle
