// glimmora-render's option parsing over arbitrary arguments (the bytes split
// at NUL bytes), as 'animate' reads them: any failure prints as one line, and what
// --seed and --every accept is exactly what a plain model accepts.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/targets/FuzzInput.h"
#include "tools/glimmora-render/Arguments.h"

namespace {

// The model of a whole number from `low` to `high`: decimal digits only.
bool WholeNumberIn(const std::string& text, uint64_t low, uint64_t high, uint64_t* value) {
    if (text.empty()) return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (n > high) return false;
    }
    if (n < low) return false;
    *value = n;
    return true;
}

// What BadInput prints of the message is one line.
void ExpectOneLine(const std::string& error) {
    if (error.empty()) FuzzFailure("a refusal without a message");
    const std::string line = OneLine(error);
    for (char c : line) {
        if (static_cast<unsigned char>(c) < 0x20) FuzzFailure("a refusal of more than one line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments("animate", args, {"--seed", "--ticks", "--out", "--every"}, &parsed,
                        &error)) {
        ExpectOneLine(error);
        return 0;
    }

    uint32_t seed = 7;
    const auto seedText = parsed.options.find("--seed");
    uint64_t expectedSeed = 7;
    const bool seedValid = seedText == parsed.options.end() ||
                           WholeNumberIn(seedText->second, 0, UINT32_MAX, &expectedSeed);
    error.clear();
    if (ParseSeedOption(parsed, &seed, &error) != seedValid) FuzzFailure("--seed misread");
    if (seedValid && seed != expectedSeed) FuzzFailure("--seed gave another value");
    if (!seedValid) ExpectOneLine(error);

    int every = 1;
    const auto everyText = parsed.options.find("--every");
    uint64_t expectedEvery = 1;
    const bool everyValid = everyText == parsed.options.end() ||
                            WholeNumberIn(everyText->second, 1, kMaxEvery, &expectedEvery);
    error.clear();
    if (ParseEveryOption(parsed, &every, &error) != everyValid) FuzzFailure("--every misread");
    if (everyValid && static_cast<uint64_t>(every) != expectedEvery) {
        FuzzFailure("--every gave another value");
    }
    if (!everyValid) ExpectOneLine(error);
    // The longest frame still fits a GIF frame's 16-bit delay of centiseconds.
    if (every < 1 || every * 3 > 65535) FuzzFailure("--every out of the GIF's range");
    return 0;
}
