// glimmora-render pattern N --out FILE.pgm|FILE.png [--seed S] [--tick T]
#include "tools/glimmora-render/Arguments.h"
#include "tools/glimmora-render/Colouring.h"
#include "tools/glimmora-render/Commands.h"
#include "tools/glimmora-render/EngineRun.h"
#include "tools/glimmora-render/Field.h"
#include "tools/glimmora-render/ImageFiles.h"
#include "tools/glimmora-render/OutputFile.h"

#include "patterns/Patterns.h"

namespace {
// 200 ticks are 6 seconds of simulated time.
constexpr int kDefaultColourTick = 200;
constexpr int kMaxColourTick = 1000000;
}  // namespace

int RunPatternCommand(const CommandArgs& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments("pattern", args, {"--out", "--seed", "--tick"}, &parsed, &error)) {
        return BadInput(error);
    }
    if (parsed.positional.empty()) return BadInput("'pattern' needs a pattern number 0..45");
    // Only the first surplus argument is named: "pattern 3 4" complains about '4'.
    if (parsed.positional.size() > 1) {
        return BadInput("unexpected argument '" + parsed.positional[1] + "' for 'pattern'");
    }
    const std::string& number = parsed.positional[0];
    int pattern = 0;
    if (!ParseInt(number, &pattern)) return BadInput("'" + number + "' is not a pattern number");
    // A negative number arrives here as a positional argument, not as an option, so "-3" is
    // reported as out of range.
    if (pattern < 0 || pattern >= PatternCount) {
        return BadInput("pattern number " + number + " is outside 0..45");
    }
    const auto out = parsed.options.find("--out");
    if (out == parsed.options.end()) return BadInput("'pattern' needs --out FILE.pgm or FILE.png");
    const std::string& path = out->second;
    // The format follows from the path alone and is settled before the file is opened, as it also
    // decides whether the engine has to run.
    const ImageFormat format = FormatOfPath(path);
    if (format == ImageFormat::Unknown) {
        return BadInput("cannot tell the picture format of '" + path + "' (use .pgm or .png)");
    }

    // The PNG is coloured with the saver's own palette as it stands after
    // `tick` ticks of a run seeded with `seed`.
    uint32_t seed = 1;
    if (!ParseSeedOption(parsed, &seed, &error)) return BadInput(error);
    int tick = kDefaultColourTick;
    const auto tickOption = parsed.options.find("--tick");
    // Without --tick the first test fails and the default stays. Zero is allowed and means the
    // palette as it stands right after the engine's start. Both --seed and --tick are checked for
    // a PGM too, although they do not affect it.
    if (tickOption != parsed.options.end() &&
        (!ParseInt(tickOption->second, &tick) || tick < 0 || tick > kMaxColourTick)) {
        return BadInput("--tick must be a whole number from 0 to " +
                        std::to_string(kMaxColourTick));
    }

    OutputFile file;
    if (!file.Open(path, &error)) return BadInput(error);
    Palette palette{};
    // A PGM holds the bare indices, so the engine run is skipped and the palette stays unused. For
    // a PNG this is the slow step, up to a million ticks, and it comes after the path has been
    // opened.
    if (format == ImageFormat::Png && !EnginePaletteAt(seed, tick, &palette, &error)) {
        return BadInput(error);
    }
    // RenderPatternField takes its size from the current geometry, so this must come before it.
    // Setting it here gives both formats the same 640 x 480 field, whether or not an engine ran.
    UseSaverFieldGeometry();
    const IndexField field = RenderPatternField(pattern);
    const bool written = format == ImageFormat::Pgm
                             ? WritePgm(file, field, &error)
                             : WritePng(file, ColourField(field, palette), &error);
    if (!written) return BadInput(error);
    return kExitOk;
}
