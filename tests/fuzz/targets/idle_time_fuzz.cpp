// glimmora-idle's --after value over arbitrary text: accepted exactly when it
// is digits and one optional unit (s, m, h) within 1 s to 24 h, with the value
// those say; refused with one line that names it otherwise. Nothing is read
// past the end of the text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "desktop/idle/IdleTime.h"
#include "tests/fuzz/targets/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly as long as the text, so that a read past its end is caught.
    std::unique_ptr<char[]> text(new char[size + 1]);
    if (size > 0) std::memcpy(text.get(), data, size);
    text[size] = '\0';
    const size_t length = std::strlen(text.get());

    // The rule, written the slow and obvious way.
    size_t digits = 0;
    while (digits < length && text[digits] >= '0' && text[digits] <= '9') ++digits;
    uint64_t unit = 0;
    if (digits == length) {
        unit = 1;
    } else if (digits + 1 == length) {
        const char c = text[digits];
        unit = c == 's' ? 1 : c == 'm' ? 60 : c == 'h' ? 3600 : 0;
    }
    bool expectOk = digits > 0 && unit != 0;
    uint64_t seconds = 0;
    for (size_t i = 0; expectOk && i < digits; ++i) {
        seconds = seconds * 10 + static_cast<uint64_t>(text[i] - '0');
        if (seconds > 1000000) expectOk = false;  // far beyond a day in any unit
    }
    seconds *= unit;
    expectOk = expectOk && seconds >= 1 && seconds <= 86400;

    unsigned ms = 12345;
    std::string error;
    const bool ok = glimmora::idle::ParseIdleTime(text.get(), ms, error);
    if (ok != expectOk)
        FuzzFailure("ParseIdleTime accepted what it should refuse, or the other way");
    if (ok && ms != seconds * 1000) FuzzFailure("ParseIdleTime gave another value");
    if (!ok && ms != 12345) FuzzFailure("a refused value changed the result");
    if (!ok && (error.empty() || error.find('\n') != std::string::npos))
        FuzzFailure("no one-line error");
    return 0;
}
