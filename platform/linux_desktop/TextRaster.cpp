/*
 * Turns a line of 8-bit text into a one-bit mask and paints it into an 8-bit page. RasteriseLine
 * asks FaceFor for a sized face, which on first use goes through MatchFontFile and SizeForCell and
 * is then kept in a static map; DrawIntoPage copies the resulting mask, clipped. The map and the
 * FreeType library are shared by all calls without a lock and are kept until the process ends.
 */
#include "platform/linux_desktop/TextRaster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <map>
#include <utility>

namespace glimmora::linux_desktop {

namespace {

constexpr int kDefaultCellHeight = 16;

// A null face records a lookup that failed; the metrics count only when face is set.
struct LoadedFace {
    FT_Face face = nullptr;
    int ascent = 0;
    int descent = 0;
};

// Initialised on first use; a failure leaves it null for good and is not retried.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return library;
}

// Sizes the face so that its cell, ascent plus descent, is `cellHeight`
// pixels: the em is scaled by cellHeight / (ascender - descender).
bool SizeForCell(FT_Face face, int cellHeight, int* ascent, int* descent) {
    // FreeType's descender is normally negative, so subtracting it adds its depth. With 1854, -434
    // and an em of 2048, the span is 2288; a cell of 16 gives em 917, about 14.3 pixels.
    long span = static_cast<long>(face->ascender) - face->descender;
    if (!FT_IS_SCALABLE(face) || span <= 0 || face->units_per_EM == 0) return false;
    // The em size in 26.6 pixels.
    FT_F26Dot6 em = static_cast<FT_F26Dot6>(
        (static_cast<long long>(cellHeight) * face->units_per_EM * 64 + span / 2) / span);
    // At 72 dpi a point is one pixel, so the 26.6 size is in pixels; width 0 means the same as the
    // height.
    if (FT_Set_Char_Size(face, 0, em, 72, 72) != 0) return false;
    // Rounded to nearest by working in halves: 1854 * 16 / 2288 gives 13. The descent takes the
    // remaining 3, so the two always add up to the cell.
    long up = (static_cast<long long>(face->ascender) * cellHeight * 2 + span) / (2 * span);
    *ascent = static_cast<int>(up);
    *descent = cellHeight - *ascent;
    return true;
}

// The height is part of the key because the size is set on the FT_Face itself: two heights sharing
// one face would resize each other.
const LoadedFace* FaceFor(const char* name, int cellHeight) {
    static std::map<std::pair<std::string, int>, LoadedFace> faces;
    auto key = std::make_pair(std::string(name), cellHeight);
    auto found = faces.find(key);
    if (found != faces.end()) return found->second.face ? &found->second : nullptr;
    // The entry goes in before loading, so a failure is remembered and neither searched for nor
    // reported again. Pointers to map entries stay valid as the map grows, so callers may keep the
    // result.
    LoadedFace& loaded = faces[key];
    std::string file = MatchFontFile(name);
    FT_Library library = Library();
    if (file.empty() || library == nullptr) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "glimmora: cannot load the font %s\n", file.c_str());
        return nullptr;
    }
    if (!SizeForCell(face, cellHeight, &loaded.ascent, &loaded.descent)) {
        FT_Done_Face(face);
        return nullptr;
    }
    loaded.face = face;
    return &loaded;
}

}  // namespace

std::string MatchFontFile(const char* face) {
    if (!FcInit()) return std::string();
    FcPattern* pattern = FcPatternCreate();
    if (face && *face) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    } else {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    }
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern. The
    // match is the nearest font, not necessarily the family asked for.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the match, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

TextMask RasteriseLine(const char* faceName, int cellHeight, const char* text, int length) {
    TextMask mask;
    if (cellHeight <= 0) cellHeight = kDefaultCellHeight;
    const LoadedFace* loaded = FaceFor(faceName ? faceName : "", cellHeight);
    if (loaded == nullptr || length <= 0) return mask;
    FT_Face face = loaded->face;
    constexpr FT_Int32 kMono = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

    // First the advances, for the width of the cells.
    int width = 0;
    // Same hinting target as the drawing pass, so both passes advance alike. Advances are 26.6 and
    // rounded per character: 480 (7.5 pixels) becomes 8. A character that fails to load takes no
    // width in either pass.
    for (int i = 0; i < length; ++i) {
        // The program's text is in an 8-bit code page; its bytes are Latin-1 here.
        FT_ULong code = static_cast<unsigned char>(text[i]);
        if (FT_Load_Char(face, code, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0) {
            width += static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
    }
    mask.width = width;
    mask.height = cellHeight;
    mask.ascent = loaded->ascent;
    mask.ink.assign(static_cast<size_t>(width) * cellHeight, 0);

    int pen = 0;
    for (int i = 0; i < length; ++i) {
        FT_ULong code = static_cast<unsigned char>(text[i]);
        if (FT_Load_Char(face, code, kMono) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        int left = pen + glyph->bitmap_left;
        // The baseline lies at row ascent and bitmap_top counts upwards from it: ascent 13 and top
        // 9 start the glyph at row 4.
        int top = loaded->ascent - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int y = top + static_cast<int>(row);
            if (y < 0 || y >= mask.height) continue;
            const unsigned char* bits = bitmap.buffer + static_cast<long>(bitmap.pitch) * row;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int x = left + static_cast<int>(column);
                // A glyph may reach outside its advance, even left of the first cell, so its
                // pixels are clipped to the mask.
                if (x < 0 || x >= mask.width) continue;
                // Mono bitmaps hold eight pixels a byte, leftmost in the high bit: column 10 is
                // byte 1, mask 0x20.
                if (bits[column >> 3] & (0x80 >> (column & 7))) {
                    mask.ink[static_cast<size_t>(y) * mask.width + x] = 1;
                }
            }
        }
        pen += static_cast<int>((glyph->advance.x + 32) >> 6);
    }
    return mask;
}

void DrawIntoPage(const platform::PageBuffer& page, const platform::TextLine& line, BYTE ink,
                  BYTE paper) {
    if (page.pixels == nullptr) return;
    TextMask mask = RasteriseLine(line.fontFace, line.fontHeight, line.text, line.length);
    for (int y = 0; y < mask.height; ++y) {
        int pageY = line.y + y;
        if (pageY < 0 || pageY >= page.height) continue;
        BYTE* row = page.pixels + static_cast<long>(page.pitch) * pageY;
        for (int x = 0; x < mask.width; ++x) {
            int pageX = line.x + x;
            if (pageX < 0 || pageX >= page.width) continue;
            // Paper is written only for opaque lines; otherwise the page shows through between the
            // strokes.
            if (mask.At(x, y)) {
                row[pageX] = ink;
            } else if (line.opaque) {
                row[pageX] = paper;
            }
        }
    }
}

}  // namespace glimmora::linux_desktop
