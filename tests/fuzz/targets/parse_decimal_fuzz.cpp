// ParseDecimal over arbitrary text: the value of the leading digits modulo
// 2^32, nothing read beyond the first character that is not a digit.
#include <cstdint>
#include <cstring>
#include <memory>

#include "shell/Shell.h"
#include "tests/fuzz/targets/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly as long as the text, so that a read past its end is caught.
    std::unique_ptr<char[]> text(new char[size + 1]);
    if (size > 0) std::memcpy(text.get(), data, size);
    text[size] = '\0';

    uint64_t expected = 0;
    for (size_t i = 0; i < size && data[i] >= '0' && data[i] <= '9'; ++i) {
        expected = (expected * 10 + (data[i] - '0')) % (uint64_t{1} << 32);
    }
    if (ParseDecimal(text.get()) != expected) FuzzFailure("ParseDecimal gave another value");
    return 0;
}
