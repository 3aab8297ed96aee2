// glimmora-render time [--repeat N]: renders every pattern's whole field on
// this one thread, N times (default 3), and reports the fastest run of each
// in nanoseconds per pixel, then the mean over the 46 patterns.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tools/glimmora-render/Arguments.h"
#include "tools/glimmora-render/Commands.h"
#include "tools/glimmora-render/Field.h"

#include "patterns/Patterns.h"

int RunTimeCommand(const CommandArgs& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments("time", args, {"--repeat"}, &parsed, &error)) return BadInput(error);
    if (!parsed.positional.empty()) {
        return BadInput("unexpected argument '" + parsed.positional[0] + "' for 'time'");
    }
    int repeat = 3;
    const auto option = parsed.options.find("--repeat");
    if (option != parsed.options.end() &&
        (!ParseInt(option->second, &repeat) || repeat < 1 || repeat > 1000)) {
        return BadInput("--repeat needs a whole number 1..1000, not '" + option->second + "'");
    }

    using Clock = std::chrono::steady_clock;
    IndexField field;
    RenderPatternFieldInto(0, field);  // size the buffer and warm up
    const double pixels = static_cast<double>(field.width) * field.height;
    volatile unsigned sink = 0;  // keeps the rendering observable to the optimiser
    double total = 0;
    for (int p = 0; p < PatternCount; ++p) {
        double best = 1e300;
        for (int r = 0; r < repeat; ++r) {
            const Clock::time_point start = Clock::now();
            RenderPatternFieldInto(p, field);
            const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
            best = std::min(best, spent.count());
            sink = sink + field.index[field.index.size() / 2];
        }
        const double perPixel = best / pixels;
        total += perPixel;
        std::printf("pattern %d: %.2f ns/pixel\n", p, perPixel);
    }
    std::printf("mean: %.2f ns/pixel\n", total / PatternCount);
    return kExitOk;
}
