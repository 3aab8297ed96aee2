/*
 * Keeps the requests to stay awake in a map ordered by cookie, each entry carrying the client that
 * made it. That client name decides who may remove an entry, how many one client may hold and what
 * is dropped with it; counting and dropping scan the whole map.
 */
#include "desktop/idle/InhibitorTable.h"

namespace glimmora::idle {

namespace {

std::string OneLine(const std::string& text) {
    std::string line = text.substr(0, InhibitorTable::kLongestText);
    for (char& c : line) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would turn into blanks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return line;
}

}  // namespace

std::uint32_t InhibitorTable::Add(const std::string& client, const std::string& application,
                                  const std::string& reason) {
    if (CountOf(client) >= kMostPerClient) return 0;
    // Cookies count up and wrap past 0; one still held is skipped, so a
    // cookie is never handed out twice at once.
    while (next_ == 0 || byCookie_.count(next_) != 0) ++next_;
    // After 4294967295 the increment gives 0, which the next call skips.
    const std::uint32_t cookie = next_++;
    byCookie_[cookie] = Inhibitor{client, OneLine(application), OneLine(reason)};
    return cookie;
}

InhibitorTable::RemoveResult InhibitorTable::Remove(std::uint32_t cookie,
                                                    const std::string& client) {
    auto it = byCookie_.find(cookie);
    if (it == byCookie_.end()) return RemoveResult::Unknown;
    // Another client's attempt leaves the entry in place.
    if (it->second.client != client) return RemoveResult::NotOwner;
    byCookie_.erase(it);
    return RemoveResult::Removed;
}

std::size_t InhibitorTable::DropClient(const std::string& client) {
    std::size_t dropped = 0;
    for (auto it = byCookie_.begin(); it != byCookie_.end();) {
        if (it->second.client == client) {
            // erase returns the entry after the removed one, so only the other branch advances.
            it = byCookie_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

std::size_t InhibitorTable::CountOf(const std::string& client) const {
    std::size_t count = 0;
    for (const auto& entry : byCookie_) {
        if (entry.second.client == client) ++count;
    }
    return count;
}

std::string InhibitorTable::Describe() const {
    if (byCookie_.empty()) return "";
    // The entry with the lowest cookie speaks for the rest: three held give "APPLICATION: REASON
    // (and 2 more)".
    const Inhibitor& first = byCookie_.begin()->second;
    std::string line = first.application + ": " + first.reason;
    if (byCookie_.size() > 1) line += " (and " + std::to_string(byCookie_.size() - 1) + " more)";
    return line;
}

}  // namespace glimmora::idle
