// glimmora-render gallery --out FILE.png
#include "tools/glimmora-render/Arguments.h"
#include "tools/glimmora-render/Colouring.h"
#include "tools/glimmora-render/Commands.h"
#include "tools/glimmora-render/Field.h"
#include "tools/glimmora-render/Font.h"
#include "tools/glimmora-render/Gallery.h"
#include "tools/glimmora-render/ImageFiles.h"
#include "tools/glimmora-render/OutputFile.h"

#include "patterns/Patterns.h"

namespace {

constexpr int kMargin = 8;      // around and between the cells
constexpr int kLabelScale = 3;  // font pixels per glyph dot
// With 5 dot rows at scale 3 this is 21 pixels. The number starts 2 pixels down, which leaves 4
// free above the thumbnail.
constexpr int kLabelHeight = kGlyphHeight * kLabelScale + 6;
constexpr Rgb kBackground = {24, 24, 28};
constexpr Rgb kLabelColour = {235, 235, 235};

// The field scaled down by kThumbScale, each thumbnail pixel the mean colour
// of its block, so that fine rings do not alias into moire.
void DrawThumbnail(RgbImage& sheet, int left, int top, const IndexField& field,
                   const Palette& palette) {
    // Integer division drops columns or rows that do not fill a whole block, so the reads below
    // stay inside the field. A 640 x 480 field gives 160 x 120.
    const int w = field.width / kThumbScale;
    const int h = field.height / kThumbScale;
    const int n = kThumbScale * kThumbScale;
    for (int ty = 0; ty < h; ++ty) {
        for (int tx = 0; tx < w; ++tx) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < kThumbScale; ++dy) {
                for (int dx = 0; dx < kThumbScale; ++dx) {
                    // Colours are averaged, not indices: on the smooth ramp 1 and 254 are
                    // neighbouring hues, but their mean index lies half a cycle away.
                    const Rgb c = palette[field.At(tx * kThumbScale + dx, ty * kThumbScale + dy)];
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            }
            // Adding n / 2 rounds to nearest: a sum of 40 over 16 pixels gives 48 / 16 = 3. The
            // largest sum, 4080, gives 255, so the cast loses nothing.
            sheet.Set(
                left + tx, top + ty,
                Rgb{static_cast<uint8_t>((r + n / 2) / n), static_cast<uint8_t>((g + n / 2) / n),
                    static_cast<uint8_t>((b + n / 2) / n)});
        }
    }
}

}  // namespace

RgbImage MakeGallery(const Palette& palette) {
    const FieldGeometry& g = CurrentFieldGeometry();
    const int thumbW = g.FieldW / kThumbScale;
    const int thumbH = g.FieldH / kThumbScale;
    // Rounds up so that a partly filled last row gets its space: 46 patterns in 8 columns need 53
    // / 8 = 6 rows.
    const int rows = (PatternCount + kGalleryColumns - 1) / kGalleryColumns;
    const int cellW = thumbW + kMargin;
    const int cellH = kLabelHeight + thumbH + kMargin;
    // The leading margin covers the left and top edges; each cell brings its own right and bottom
    // margin. A 640 x 480 field makes a sheet of 1352 x 902.
    RgbImage sheet(kMargin + kGalleryColumns * cellW, kMargin + rows * cellH, kBackground);
    // Shared by all the patterns, so its buffer is allocated once and then overwritten.
    IndexField field;
    for (int p = 0; p < PatternCount; ++p) {
        // At that size pattern 10 falls in column 2, row 1, with its corner at (344, 157).
        const int left = kMargin + (p % kGalleryColumns) * cellW;
        const int top = kMargin + (p / kGalleryColumns) * cellH;
        DrawNumber(sheet, left, top + 2, p, kLabelScale, kLabelColour);
        RenderPatternFieldInto(p, field);
        DrawThumbnail(sheet, left, top + kLabelHeight, field, palette);
    }
    return sheet;
}

int RunGalleryCommand(const CommandArgs& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments("gallery", args, {"--out"}, &parsed, &error)) return BadInput(error);
    if (!parsed.positional.empty()) {
        return BadInput("unexpected argument '" + parsed.positional[0] + "' for 'gallery'");
    }
    const auto out = parsed.options.find("--out");
    if (out == parsed.options.end()) return BadInput("'gallery' needs --out FILE.png");
    const std::string& path = out->second;
    if (FormatOfPath(path) != ImageFormat::Png) {
        return BadInput("the gallery is written as PNG: '" + path + "' does not end in .png");
    }
    // Opened before the rendering, so an unusable path is reported without drawing every pattern
    // first.
    OutputFile file;
    if (!file.Open(path, &error)) return BadInput(error);
    if (!WritePng(file, MakeGallery(PictureColours()), &error)) return BadInput(error);
    return kExitOk;
}
