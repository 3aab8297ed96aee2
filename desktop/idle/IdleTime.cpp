/*
 * Converts between a typed duration and milliseconds. Parsing is one pass over digits, an optional
 * unit letter and the end of the text, and its failures share one helper that quotes the input.
 */
#include "desktop/idle/IdleTime.h"

namespace glimmora::idle {

std::string QuoteOnOneLine(const char* text) {
    static const char kHex[] = "0123456789abcdef";
    std::string quoted = "'";
    std::size_t shown = 0;
    for (const char* p = text; *p != '\0'; ++p, ++shown) {
        // Checked before a byte is added, so a text of exactly 40 bytes is shown whole. Source
        // bytes are counted, not the output: an escaped byte adds four characters but counts once.
        if (shown == 40) {
            quoted += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(*p);
        // The backslash is escaped too, so a typed "\x0a" cannot be mistaken for a real newline.
        if (byte < 0x20 || byte >= 0x7f || byte == '\\') {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 15];
        } else {
            quoted += static_cast<char>(byte);
        }
    }
    return quoted + "'";
}

namespace {

bool Fail(const char* text, std::string& error) {
    error = "bad time " + QuoteOnOneLine(text);
    error +=
        ": a whole number of seconds, optionally followed by s, m or h (300, 90s, 5m, 1h), "
        "from 1s to 24h";
    return false;
}

}  // namespace

bool ParseIdleTime(const char* text, unsigned& milliseconds, std::string& error) {
    if (text == nullptr) return Fail("", error);
    const char* p = text;
    // Counted in seconds, stopping as soon as it is out of range, so a long
    // run of digits cannot overflow.
    unsigned long long value = 0;
    bool digits = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        digits = true;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > kLongestIdleSeconds) return Fail(text, error);
    }
    if (!digits) return Fail(text, error);

    unsigned long long unit = 1;
    if (*p == 's') {
        ++p;
    } else if (*p == 'm') {
        unit = 60;
        ++p;
    } else if (*p == 'h') {
        unit = 60 * 60;
        ++p;
    }
    if (*p != '\0') return Fail(text, error);

    const unsigned long long seconds = value * unit;
    // The digit loop limits only the bare number: 25h passes it as 25 but makes 90000 seconds,
    // over the limit of 86400.
    if (seconds < kShortestIdleSeconds || seconds > kLongestIdleSeconds) return Fail(text, error);
    milliseconds = static_cast<unsigned>(seconds * 1000);
    return true;
}

std::string FormatIdleTime(unsigned milliseconds) {
    const unsigned seconds = milliseconds / 1000;
    // The largest unit that divides evenly wins: 3600 gives 1h, 5400 gives 90m. Zero divides by
    // both, so it is kept out here and ends as 0s.
    if (seconds != 0 && seconds % 3600 == 0) return std::to_string(seconds / 3600) + "h";
    if (seconds != 0 && seconds % 60 == 0) return std::to_string(seconds / 60) + "m";
    return std::to_string(seconds) + "s";
}

}  // namespace glimmora::idle
