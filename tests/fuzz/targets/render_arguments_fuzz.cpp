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

// `parse` reads `option` (absent: `fallback`) exactly when the model takes it
// as a whole number from `low` to `high`, and gives the model's value; a
// refusal is one line. Returns the value read.
template <typename Value, typename Parse>
Value CheckWholeNumberOption(const ParsedArguments& parsed, const char* option, Value fallback,
                             uint64_t low, uint64_t high, Parse parse) {
    Value value = fallback;
    const auto text = parsed.options.find(option);
    uint64_t expected = static_cast<uint64_t>(fallback);
    const bool valid =
        text == parsed.options.end() || WholeNumberIn(text->second, low, high, &expected);
    std::string error;
    if (parse(parsed, &value, &error) != valid) {
        FuzzFailure((std::string(option) + " misread").c_str());
    }
    if (valid && static_cast<uint64_t>(value) != expected) {
        FuzzFailure((std::string(option) + " gave another value").c_str());
    }
    if (!valid) ExpectOneLine(error);
    return value;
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

    CheckWholeNumberOption<uint32_t>(parsed, "--seed", 7, 0, UINT32_MAX, ParseSeedOption);
    const int every =
        CheckWholeNumberOption<int>(parsed, "--every", 1, 1, kMaxEvery, ParseEveryOption);
    // The longest frame still fits a GIF frame's 16-bit delay of centiseconds.
    if (every < 1 || every * 3 > 65535) FuzzFailure("--every out of the GIF's range");
    return 0;
}
