// Who asked the session to stay awake through org.freedesktop.ScreenSaver:
// one entry per Inhibit call, by cookie, each owned by the D-Bus client
// (its unique name) that made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace glimmora::idle {

struct Inhibitor {
    std::string client;       // the unique bus name, ":1.42"
    std::string application;  // as the caller named itself
    std::string reason;
};

class InhibitorTable {
  public:
    // A client may hold this many at once; a client that keeps calling
    // Inhibit without UnInhibit is refused rather than let grow the table.
    static constexpr std::size_t kMostPerClient = 256;

    // What a caller says of itself is kept to this many bytes, control bytes
    // made blanks, so it fits the one line that tells what holds back.
    static constexpr std::size_t kLongestText = 120;

    // The first cookie handed out; a test may start near the wrap.
    explicit InhibitorTable(std::uint32_t firstCookie = 1) : next_(firstCookie) {}

    // The new cookie (never 0, never one still held), or 0 where the client
    // already holds kMostPerClient.
    std::uint32_t Add(const std::string& client, const std::string& application,
                      const std::string& reason);

    enum class RemoveResult { Removed, Unknown, NotOwner };
    // Only the client that took a cookie may give it back.
    RemoveResult Remove(std::uint32_t cookie, const std::string& client);

    // Drops every inhibitor of a client that left the bus; how many.
    std::size_t DropClient(const std::string& client);

    bool Empty() const { return byCookie_.empty(); }
    std::size_t Size() const { return byCookie_.size(); }
    std::size_t CountOf(const std::string& client) const;
    // "APPLICATION: REASON" of one inhibitor, and how many more; "" when empty.
    std::string Describe() const;

  private:
    std::map<std::uint32_t, Inhibitor> byCookie_;
    std::uint32_t next_;
};

}  // namespace glimmora::idle
