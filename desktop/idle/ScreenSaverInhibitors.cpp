/*
 * Turns inhibit and release requests into changes of one inhibitor table, and the table's refusals
 * into D-Bus error names and texts. ScreenSaverGuard.cpp calls in from its bus handlers and sends
 * each Answer back as the reply. Whenever an inhibitor goes, by its cookie or with its client, the
 * removed_ callback gets the cookie, so the guard can also withdraw what it passed on to another
 * owner of the name.
 */
#include "desktop/idle/ScreenSaverInhibitors.h"

#include "desktop/idle/LogText.h"

#include <vector>

namespace glimmora::idle {

ScreenSaverInhibitors::Answer ScreenSaverInhibitors::Inhibit(const std::string& client,
                                                             const std::string& application,
                                                             const std::string& reason) {
    Answer answer;
    InhibitorTable::Refusal refusal = InhibitorTable::Refusal::None;
    // xdg-screensaver asks through dbus-send, which leaves the bus at once,
    // and gives the cookie back through another dbus-send when the window it
    // names is gone: its inhibitor outlives its client.
    const bool outlives = reason == kOneShotCaller;
    // Stored before the refusal is looked at: the guard's Reply sends the cookie only when the
    // answer is Ok, and the error otherwise.
    answer.cookie = table_.Add(client, application, reason, &refusal, outlives);
    switch (refusal) {
        case InhibitorTable::Refusal::None:
            // The texts are cut for this log line only; the table was handed them whole.
            Note(std::string(outlives ? "inhibited until its cookie comes back, by " :
                                        "inhibited by ") +
                 client + " (" +
                 CutOnCharacter(application, InhibitorTable::kLongestText) + ": " +
                 CutOnCharacter(reason, InhibitorTable::kLongestText) + ")");
            break;
        case InhibitorTable::Refusal::ClientFull:
            answer.errorName = "org.freedesktop.DBus.Error.LimitsExceeded";
            answer.errorMessage = "at most " + std::to_string(InhibitorTable::kMostPerClient) +
                                  " inhibitors per client";
            break;
        case InhibitorTable::Refusal::OutlivingFull:
            answer.errorName = "org.freedesktop.DBus.Error.LimitsExceeded";
            answer.errorMessage = "at most " + std::to_string(InhibitorTable::kMostOutliving) +
                                  " inhibitors that outlive their callers";
            break;
        case InhibitorTable::Refusal::TableFull:
            answer.errorName = "org.freedesktop.DBus.Error.LimitsExceeded";
            answer.errorMessage = "at most " + std::to_string(InhibitorTable::kMostInAll) +
                                  " inhibitors in all; try again once others are released";
            // Of the three refusals, this is the only one logged as well as answered.
            Note("refused an inhibitor of " + client + ": the table is full");
            break;
    }
    return answer;
}

ScreenSaverInhibitors::Answer ScreenSaverInhibitors::UnInhibit(const std::string& client,
                                                               std::uint32_t cookie) {
    Answer answer;
    if (!table_.Remove(cookie, client)) {
        answer.errorName = "org.freedesktop.DBus.Error.InvalidArgs";
        answer.errorMessage = "this client holds no inhibitor with cookie " + std::to_string(cookie);
        return answer;
    }
    // The cookie is the caller's secret: the log names the client only.
    Note("uninhibited by " + client);
    // Reached only after the table removed the entry, so a failed release leaves the passed-on
    // inhibitor in place.
    if (removed_) removed_(cookie);
    return answer;
}

// True only when this departure emptied the table: with clients A and B holding one each, A
// leaving gives false and B leaving then gives true, on which the guard calls Changed.
bool ScreenSaverInhibitors::ClientLeft(const std::string& client) {
    if (client.empty()) return false;
    // Collected before the drop, since removed_ needs the cookies once the entries are gone.
    const std::vector<std::uint32_t> cookies = table_.CookiesOf(client);
    const std::size_t dropped = table_.DropClient(client);
    if (dropped == 0) return false;
    if (removed_) {
        for (std::uint32_t cookie : cookies) removed_(cookie);
    }
    Note(client + " left the bus; dropped its " + std::to_string(dropped) + " inhibitor(s)");
    return table_.Empty();
}

}  // namespace glimmora::idle
