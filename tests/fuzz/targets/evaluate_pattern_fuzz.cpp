// EvaluatePattern with any pattern number over every pixel of the field:
// patterns 0..45 give an index in 1..254, every other number gives 1.
#include <cstdint>

#include "patterns/Patterns.h"
#include "tests/fuzz/targets/FuzzInput.h"

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 480;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool geometry = [] {
        SetFieldGeometry(kWidth, kHeight);
        return true;
    }();
    (void)geometry;

    // One to four bytes, little-endian: short inputs land in 0..255.
    FuzzInput input(data, size);
    const auto pattern = static_cast<int>(input.U32());
    const bool known = static_cast<uint32_t>(pattern) <= 45;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int index = EvaluatePattern(pattern, y, x);
            if (known ? (index < 1 || index > 254) : index != 1) {
                FuzzFailure(known ? "an index outside 1..254"
                                  : "an unknown pattern did not give 1");
            }
        }
    }
    return 0;
}
