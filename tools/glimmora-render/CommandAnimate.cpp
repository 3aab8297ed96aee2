// glimmora-render animate --seed S --ticks N --out FILE.gif [--every K]
#include <cctype>
#include <cstdint>

#include "tools/glimmora-render/Arguments.h"
#include "tools/glimmora-render/Commands.h"
#include "tools/glimmora-render/EngineRun.h"
#include "tools/glimmora-render/GifWriter.h"
#include "tools/glimmora-render/OutputFile.h"

namespace {

// At 30 ms a tick this bound is 30,000,000 ms of simulated time, a little over eight hours.
constexpr int kMaxTicks = 1000000;

bool EndsWithGif(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes. Lowering the tail makes ".GIF" count as well.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".gif";
}

}  // namespace

int RunAnimateCommand(const CommandArgs& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments("animate", args, {"--seed", "--ticks", "--out", "--every"}, &parsed,
                        &error)) {
        return BadInput(error);
    }
    if (!parsed.positional.empty()) {
        return BadInput("unexpected argument '" + parsed.positional[0] + "' for 'animate'");
    }
    uint32_t seed = 1;
    if (!ParseSeedOption(parsed, &seed, &error)) return BadInput(error);
    int ticks = 0;
    const auto ticksOption = parsed.options.find("--ticks");
    if (ticksOption == parsed.options.end()) return BadInput("'animate' needs --ticks N");
    if (!ParseInt(ticksOption->second, &ticks) || ticks < 1 || ticks > kMaxTicks) {
        return BadInput("--ticks must be a whole number from 1 to " + std::to_string(kMaxTicks));
    }
    int every = 1;
    if (!ParseEveryOption(parsed, &every, &error)) return BadInput(error);
    const auto out = parsed.options.find("--out");
    if (out == parsed.options.end()) return BadInput("'animate' needs --out FILE.gif");
    if (!EndsWithGif(out->second)) {
        return BadInput("the animation is written as GIF: '" + out->second +
                        "' does not end in .gif");
    }

    // Opened only once every option has passed, so a bad argument returns before the output is
    // touched.
    OutputFile file;
    if (!file.Open(out->second, &error)) return BadInput(error);
    // Declared after file and therefore destroyed before it: on an early return the GIF is closed
    // while the stream it writes to still exists.
    GifWriter gif;
    if (!gif.Begin(file, kFieldWidth, kFieldHeight, &error)) return BadInput(error);

    EngineRun run(seed);
    if (!run.Ok(&error)) return BadInput(error);
    IndexField field;
    // A frame lasts as long as the ticks it stands for (30 ms each).
    static_assert(kMaxEvery * EngineRun::kTickMilliseconds / 10 <= 65535,
                  "the longest frame fits in a GIF frame's delay");
    // One tick gives (30 + 5) / 10 = 3 centiseconds and four ticks give 125 / 10 = 12.
    const int centiseconds = (every * static_cast<int>(EngineRun::kTickMilliseconds) + 5) / 10;
    for (int tick = 1; tick <= ticks; ++tick) {
        if (!run.Tick()) {
            // Tick reports only that it failed; Ok fetches the reason into error.
            run.Ok(&error);
            return BadInput(error);
        }
        // The first tick is shown, then one in `every`: with 5 ticks and every = 2 the frames are
        // ticks 1, 3 and 5. Skipped ticks still run, since the engine's state builds up from tick
        // to tick.
        if ((tick - 1) % every != 0) continue;
        run.ShownField(field);
        if (!gif.AddFrame(field, run.ShownPalette(), centiseconds, &error)) return BadInput(error);
    }
    // End comes first because closing the GIF still writes to the stream. If it fails, Commit is
    // not reached.
    if (!gif.End(&error) || !file.Commit(&error)) return BadInput(error);
    return kExitOk;
}
