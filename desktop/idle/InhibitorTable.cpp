#include "desktop/idle/InhibitorTable.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>

#include "desktop/idle/LogText.h"

namespace glimmora::idle {

std::uint32_t InhibitorTable::RandomCookie() {
    std::uint32_t cookie = 0;
    if (getrandom(&cookie, sizeof cookie, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof cookie))
        return cookie;
    // Only before the kernel's pool is ready at boot, long before a session:
    // a cookie that is hard, if not impossible, to guess.
    static std::uint64_t state =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 32);
}

std::uint32_t InhibitorTable::Add(const std::string& client, const std::string& application,
                                  const std::string& reason, Refusal* refusal,
                                  bool outlivesClient) {
    const auto set = [&](Refusal why) {
        if (refusal) *refusal = why;
    };
    // Those that outlive their clients are kept under no client at all.
    const std::string owner = outlivesClient ? std::string() : client;
    if (CountOf(client) >= kMostPerClient) {
        set(Refusal::ClientFull);
        return 0;
    }
    if (outlivesClient && CountOf(owner) >= kMostOutliving) {
        set(Refusal::OutlivingFull);
        return 0;
    }
    if (byCookie_.size() >= kMostInAll) {
        set(Refusal::TableFull);
        return 0;
    }
    // 0 answers "refused"; a cookie still held is never handed out twice.
    std::uint32_t cookie = cookies_();
    while (cookie == 0 || byCookie_.count(cookie) != 0) cookie = cookies_();
    byCookie_[cookie] = Inhibitor{owner, CutOnCharacter(application, kLongestText),
                                  CutOnCharacter(reason, kLongestText), ++taken_};
    byClient_[owner].push_back(cookie);
    set(Refusal::None);
    return cookie;
}

bool InhibitorTable::Remove(std::uint32_t cookie, const std::string& client) {
    auto it = byCookie_.find(cookie);
    if (it == byCookie_.end() || (it->second.client != client && !it->second.client.empty()))
        return false;
    const std::string owner = it->second.client;
    byCookie_.erase(it);
    // A client's own list is at most kMostPerClient long.
    auto mine = byClient_.find(owner);
    std::vector<std::uint32_t>& cookies = mine->second;
    cookies.erase(std::find(cookies.begin(), cookies.end(), cookie));
    if (cookies.empty()) byClient_.erase(mine);
    return true;
}

std::size_t InhibitorTable::DropClient(const std::string& client) {
    if (client.empty()) return 0;
    auto mine = byClient_.find(client);
    if (mine == byClient_.end()) return 0;
    for (std::uint32_t cookie : mine->second) byCookie_.erase(cookie);
    const std::size_t dropped = mine->second.size();
    byClient_.erase(mine);
    return dropped;
}

std::size_t InhibitorTable::CountOf(const std::string& client) const {
    auto mine = byClient_.find(client);
    return mine == byClient_.end() ? 0 : mine->second.size();
}

std::vector<std::uint32_t> InhibitorTable::CookiesOf(const std::string& client) const {
    auto mine = byClient_.find(client);
    return mine == byClient_.end() ? std::vector<std::uint32_t>() : mine->second;
}

std::string InhibitorTable::Describe() const {
    if (byCookie_.empty()) return "";
    // Asked once per decision, never per call: a walk of the bounded table.
    const Inhibitor* oldest = nullptr;
    for (const auto& entry : byCookie_) {
        if (oldest == nullptr || entry.second.order < oldest->order) oldest = &entry.second;
    }
    std::string line = oldest->application + ": " + oldest->reason;
    if (byCookie_.size() > 1) line += " (and " + std::to_string(byCookie_.size() - 1) + " more)";
    return line;
}

}  // namespace glimmora::idle
