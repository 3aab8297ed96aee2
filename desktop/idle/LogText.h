// What glimmora-idle writes to its log (standard error, the journal under
// systemd) includes text it does not control: an application's name and
// reason given with Inhibit, bus names, paths. None of it may start a line
// of its own, move the terminal's cursor or flood the journal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glimmora::idle {

// The longest line glimmora-idle writes, in bytes, before "...".
constexpr std::size_t kLongestLogLine = 1000;

// TEXT cut to at most MOST bytes without splitting a UTF-8 character (bytes
// that are not UTF-8 count as one character each).
std::string CutOnCharacter(std::string_view text, std::size_t most);

// TEXT as one log line: control characters (C0, DEL, C1), backslashes and
// bytes that are not UTF-8 become \xNN; printable UTF-8 stays as it is. Cut
// on a whole character or escape to at most MOST bytes, then "..." where cut.
std::string OnOneLogLine(std::string_view text, std::size_t most = kLongestLogLine);

}  // namespace glimmora::idle
