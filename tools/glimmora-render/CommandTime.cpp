// glimmora-render time [--repeat N]: renders every pattern's whole field on
// this one thread with the row evaluator the saver uses, and alternately with
// it pixel by pixel through EvaluatePattern (the plain evaluation, for
// comparison in the same run), N times each (default 3). Reports the fastest
// row-evaluator run of each pattern in nanoseconds per pixel and the mean over
// the 46 patterns, then the mean of the plain evaluation and the ratio of
// the two means.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tools/glimmora-render/Arguments.h"
#include "tools/glimmora-render/Commands.h"
#include "tools/glimmora-render/Field.h"

#include "patterns/Patterns.h"
#include "patterns/rows/PatternRows.h"

namespace {

// The whole field a row at a time, as the saver's renderer does it.
void RenderPatternFieldByRowsInto(int pattern, IndexField& field) {
    for (int y = 0; y < field.height; ++y) {
        EvaluatePatternRow(pattern, y, 0, field.width,
                           &field.index[static_cast<size_t>(y) * field.width]);
    }
}

}  // namespace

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
    double plainTotal = 0;
    for (int p = 0; p < PatternCount; ++p) {
        double best = 1e300;
        double plainBest = 1e300;
        for (int r = 0; r < repeat; ++r) {
            const Clock::time_point start = Clock::now();
            RenderPatternFieldByRowsInto(p, field);
            const Clock::time_point middle = Clock::now();
            sink = sink + field.index[field.index.size() / 2];
            RenderPatternFieldInto(p, field);
            const Clock::time_point end = Clock::now();
            sink = sink + field.index[field.index.size() / 2];
            best = std::min(best, std::chrono::duration<double, std::nano>(middle - start).count());
            plainBest =
                std::min(plainBest, std::chrono::duration<double, std::nano>(end - middle).count());
        }
        const double perPixel = best / pixels;
        total += perPixel;
        plainTotal += plainBest / pixels;
        std::printf("pattern %d: %.2f ns/pixel\n", p, perPixel);
    }
    std::printf("mean: %.2f ns/pixel\n", total / PatternCount);
    std::printf("plain mean: %.2f ns/pixel\n", plainTotal / PatternCount);
    std::printf("ratio: %.3f\n", total / plainTotal);
    return kExitOk;
}
