// Who asked the session to stay awake through org.freedesktop.ScreenSaver:
// one entry per Inhibit call, by cookie, each owned by the D-Bus client
// (its unique name) that made it.
//
// Cookies are drawn at random, so a client cannot guess another's; and the
// table is bounded per client and in all, with a cost per call that does not
// grow with its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace glimmora::idle {

struct Inhibitor {
    std::string client;       // the unique bus name, ":1.42"; "" for one that outlives it
    std::string application;  // as the caller named itself, cut to kLongestText
    std::string reason;
    std::uint64_t order = 0;  // when it was taken, for Describe
};

class InhibitorTable {
  public:
    // A client may hold this many at once; a client that keeps calling
    // Inhibit without UnInhibit is refused rather than let grow the table.
    static constexpr std::size_t kMostPerClient = 256;
    // And all clients together this many: a desktop has a handful, and many
    // clients of one user must not grow the daemon without end either.
    static constexpr std::size_t kMostInAll = 1024;
    // Of which this many may outlive their clients (see Add).
    static constexpr std::size_t kMostOutliving = 64;

    // What a caller says of itself is kept to this many bytes, cut on a
    // whole character; escaping is the log's business.
    static constexpr std::size_t kLongestText = 120;

    // Where cookies come from: a test gives a script, the daemon the
    // kernel's random numbers.
    using CookieSource = std::function<std::uint32_t()>;
    static std::uint32_t RandomCookie();

    explicit InhibitorTable(CookieSource cookies = &InhibitorTable::RandomCookie)
        : cookies_(std::move(cookies)) {}

    enum class Refusal { None, ClientFull, TableFull, OutlivingFull };
    // The new cookie (never 0, never one still held), or 0 with refusal set
    // where the client or the whole table is full. An inhibitor that
    // outlives its client stays when the client leaves the bus, and is
    // given back by whoever holds its cookie: the way of callers that ask
    // through a one-shot command and give back through another.
    std::uint32_t Add(const std::string& client, const std::string& application,
                      const std::string& reason, Refusal* refusal = nullptr,
                      bool outlivesClient = false);

    // Only the client that took a cookie may give it back (anyone with the
    // cookie, for one that outlives its client). False where it holds no
    // such cookie: a cookie of another client and one nobody holds look the
    // same, so the answer tells a caller nothing about others.
    bool Remove(std::uint32_t cookie, const std::string& client);

    // Drops every inhibitor of a client that left the bus; how many.
    std::size_t DropClient(const std::string& client);

    bool Empty() const { return byCookie_.empty(); }
    std::size_t Size() const { return byCookie_.size(); }
    std::size_t CountOf(const std::string& client) const;
    std::vector<std::uint32_t> CookiesOf(const std::string& client) const;
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const auto& entry : byCookie_) visit(entry.first, entry.second);
    }
    // "APPLICATION: REASON" of the oldest inhibitor, and how many more; ""
    // when empty. The text is the callers' own: escape it before logging.
    std::string Describe() const;

  private:
    CookieSource cookies_;
    std::unordered_map<std::uint32_t, Inhibitor> byCookie_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> byClient_;
    std::uint64_t taken_ = 0;
};

}  // namespace glimmora::idle
