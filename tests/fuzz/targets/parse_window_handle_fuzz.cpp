// ParseWindowHandle over arbitrary text, against a plain model: digits whose
// value fits in 32 bits, then the end or a blank; nothing read beyond the
// first character that is not a digit.
#include <cstdint>
#include <cstring>
#include <memory>

#include "shell/Shell.h"
#include "tests/fuzz/targets/FuzzInput.h"

namespace {

// The model: false when the text is no handle.
bool ExpectedHandle(const uint8_t* data, size_t size, uint32_t* handle) {
    size_t i = 0;
    uint64_t value = 0;
    bool tooBig = false;
    for (; i < size && data[i] >= '0' && data[i] <= '9'; ++i) {
        value = value * 10 + (data[i] - '0');
        if (value > 0xFFFFFFFFu) tooBig = true;
        value %= uint64_t{1} << 40;  // keeps the sum finite; tooBig already noted
    }
    if (i == 0 || tooBig) return false;
    // The text ends at the first zero byte, as the program sees it.
    if (i < size && data[i] != 0 && data[i] != ' ' && data[i] != '\t') return false;
    *handle = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly as long as the text, so that a read past its end is caught.
    std::unique_ptr<char[]> text(new char[size + 1]);
    if (size > 0) std::memcpy(text.get(), data, size);
    text[size] = '\0';

    uint32_t expected = 0;
    const bool valid = ExpectedHandle(data, size, &expected);
    uint32_t handle = 0xDEADBEEFu;
    const bool parsed = ParseWindowHandle(text.get(), &handle);
    if (parsed != valid) FuzzFailure("ParseWindowHandle took or refused the wrong text");
    if (parsed && handle != expected) FuzzFailure("ParseWindowHandle gave another value");
    if (!parsed && handle != 0xDEADBEEFu) FuzzFailure("a refused handle was still stored");
    return 0;
}
