// The watched time as the user writes it: "300" (seconds), "90s", "5m", "1h".
#pragma once

#include <string>

namespace glimmora::idle {

// Shortest and longest watched times accepted, in seconds.
constexpr unsigned kShortestIdleSeconds = 1;
constexpr unsigned kLongestIdleSeconds = 24 * 60 * 60;

// Reads TEXT into milliseconds. On failure returns false and sets error to
// one line that names the value and says what is accepted.
bool ParseIdleTime(const char* text, unsigned& milliseconds, std::string& error);

// TEXT in single quotes for a one-line message: bytes outside printable
// ASCII as \xNN, and a long text cut after 40 characters with "...".
std::string QuoteOnOneLine(const char* text);

// "5m", "90s", "1h": the shortest way to write a whole number of seconds.
std::string FormatIdleTime(unsigned milliseconds);

}  // namespace glimmora::idle
