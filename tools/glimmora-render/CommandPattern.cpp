// glimmora-render pattern N --out FILE.pgm|FILE.png
#include "tools/glimmora-render/Arguments.h"
#include "tools/glimmora-render/Colouring.h"
#include "tools/glimmora-render/Commands.h"
#include "tools/glimmora-render/Field.h"
#include "tools/glimmora-render/ImageFiles.h"
#include "tools/glimmora-render/OutputFile.h"

#include "patterns/Patterns.h"

int RunPatternCommand(const CommandArgs& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments("pattern", args, {"--out"}, &parsed, &error)) return BadInput(error);
    if (parsed.positional.empty()) return BadInput("'pattern' needs a pattern number 0..45");
    if (parsed.positional.size() > 1) {
        return BadInput("unexpected argument '" + parsed.positional[1] + "' for 'pattern'");
    }
    const std::string& number = parsed.positional[0];
    int pattern = 0;
    if (!ParseInt(number, &pattern)) return BadInput("'" + number + "' is not a pattern number");
    if (pattern < 0 || pattern >= PatternCount) {
        return BadInput("pattern number " + number + " is outside 0..45");
    }
    const auto out = parsed.options.find("--out");
    if (out == parsed.options.end()) return BadInput("'pattern' needs --out FILE.pgm or FILE.png");
    const std::string& path = out->second;
    const ImageFormat format = FormatOfPath(path);
    if (format == ImageFormat::Unknown) {
        return BadInput("cannot tell the picture format of '" + path + "' (use .pgm or .png)");
    }

    OutputFile file;
    if (!file.Open(path, &error)) return BadInput(error);
    const IndexField field = RenderPatternField(pattern);
    const bool written = format == ImageFormat::Pgm
                             ? WritePgm(file, field, &error)
                             : WritePng(file, ColourField(field, PictureColours()), &error);
    if (!written) return BadInput(error);
    return kExitOk;
}
