/*
 * Converts pages of palette indexes to 16- or 32-bit pixels through a 256-entry table, so the
 * colour arithmetic is done per palette entry and not per pixel. BuildLookup fills the table and
 * ConvertPage uses it; both must be given the same format. Rows as wide as the page go through the
 * 64-pixel vector path where the processor has it, with a plain loop for what is left; other
 * widths read through a list of sampled page columns. A page row that repeats down the screen is
 * copied from the row already written.
 */
#include "platform/linux_desktop/PixelConversion.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Says only that the compiler can build the vector path; whether the processor can run it is asked
// at run time.
#define GLIMMORA_BYTE_PERMUTE 1
#endif

namespace glimmora::linux_desktop {

namespace {

// Gives 16 for 0x00FF0000. An empty mask gives 32, too far for a 32-bit shift, which is why
// Channel returns 0 for such a mask before shifting.
int LowestBit(std::uint32_t mask) {
    int bit = 0;
    while (bit < 32 && !(mask & (1u << bit))) ++bit;
    return bit;
}

int BitCount(std::uint32_t mask) {
    int count = 0;
    // Each step clears the lowest bit still set, so the loop runs once per set bit.
    for (; mask; mask &= mask - 1) ++count;
    return count;
}

// An 8-bit channel value spread over the bits of a mask, rounded.
struct Channel {
    explicit Channel(std::uint32_t channelMask) : mask(channelMask), shift(LowestBit(channelMask)) {
        int bits = BitCount(channelMask);
        // The largest value the mask can hold: 31 for the five bits of 0xF800. A mask of all 32
        // bits is handled apart because shifting 1u by 32 is undefined.
        top = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    }
    std::uint32_t operator()(std::uint8_t value) const {
        if (mask == 0) return 0;
        // Adding 127 rounds to the nearest step: with five bits, 128 gives (128 * 31 + 127) / 255
        // = 16, and 255 gives exactly 31. The product is 64-bit because top may fill 32 bits.
        auto scaled =
            static_cast<std::uint32_t>((value * static_cast<std::uint64_t>(top) + 127) / 255);
        return (scaled << shift) & mask;
    }
    std::uint32_t mask;
    int shift;
    std::uint32_t top = 0;
};

std::uint32_t Swap32(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Works on the low 16 bits alone and leaves the upper half zero: 0x1234 becomes 0x3412.
std::uint32_t Swap16(std::uint32_t v) {
    return ((v >> 8) & 0xFFu) | ((v << 8) & 0xFF00u);
}

// One row of the page, unscaled: the common case of a page as wide as its place.
template <typename Pixel>
void ConvertRow(const std::uint8_t* source, int width, const std::uint32_t lookup[256],
                Pixel* out) {
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        std::uint64_t eight;
        // Copying through memcpy lets source start at any address, which matters because a row
        // need not begin on a multiple of 8.
        std::memcpy(&eight, source + i, 8);
        out[i] = static_cast<Pixel>(lookup[eight & 0xFF]);
        out[i + 1] = static_cast<Pixel>(lookup[(eight >> 8) & 0xFF]);
        out[i + 2] = static_cast<Pixel>(lookup[(eight >> 16) & 0xFF]);
        out[i + 3] = static_cast<Pixel>(lookup[(eight >> 24) & 0xFF]);
        out[i + 4] = static_cast<Pixel>(lookup[(eight >> 32) & 0xFF]);
        out[i + 5] = static_cast<Pixel>(lookup[(eight >> 40) & 0xFF]);
        out[i + 6] = static_cast<Pixel>(lookup[(eight >> 48) & 0xFF]);
        out[i + 7] = static_cast<Pixel>(lookup[eight >> 56]);
    }
    // Finishes the last 0 to 7 pixels, or the whole row when it is narrower than 8.
    for (; i < width; ++i) out[i] = static_cast<Pixel>(lookup[source[i]]);
}

#ifdef GLIMMORA_BYTE_PERMUTE
// 64 pixels at a time with byte permutes: the lookup table split into its
// four bytes, each a 256-byte table held in four registers. Used where the
// processor has them; the result is the same as ConvertRow's.
class VectorRows {
  public:
    static bool Available() {
        // All three are needed: the byte permutes in Convert belong to VBMI, and the byte masks
        // and unpacks to BW. The answer is kept after the first call.
        static const bool available = __builtin_cpu_supports("avx512f") &&
                                      __builtin_cpu_supports("avx512bw") &&
                                      __builtin_cpu_supports("avx512vbmi");
        return available;
    }

    explicit VectorRows(const std::uint32_t lookup[256]) {
        for (int i = 0; i < 256; ++i) {
            // An entry of 0x00336699 puts 0x99 in table 0, 0x66 in table 1, 0x33 in table 2 and 0
            // in table 3.
            for (int b = 0; b < 4; ++b)
                tables_[b][i] = static_cast<std::uint8_t>(lookup[i] >> (8 * b));
        }
    }

    // Converts the first width - width % 64 pixels; returns how many.
    __attribute__((target("avx512f,avx512bw,avx512vbmi"))) int Convert(const std::uint8_t* source,
                                                                       int width,
                                                                       std::uint32_t* out) const {
        __m512i table[4][4];
        for (int b = 0; b < 4; ++b) {
            // This load needs an address that is a multiple of 64, which the alignment of tables_
            // provides for each quarter.
            for (int k = 0; k < 4; ++k) table[b][k] = _mm512_load_si512(tables_[b] + 64 * k);
        }
        // The arguments run from the highest element down, and 0 to 7 pick from the first source,
        // 8 to 15 from the second. Read from the right, low01 takes pairs 0-1 of each source, then
        // pairs 2-3, so q0 holds pixels 0-7 and 16-23.
        const __m512i low01 = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
        const __m512i high01 = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
        const __m512i firstHalves = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
        const __m512i secondHalves = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
        int i = 0;
        for (; i + 64 <= width; i += 64) {
            __m512i index = _mm512_loadu_si512(source + i);
            __mmask64 upper = _mm512_movepi8_mask(index);  // indexes 128 to 255
            __m512i bytes[4];
            for (int b = 0; b < 4; ++b) {
                // A permute over two registers reads only the low 7 bits of an index, so both
                // halves of the table are looked up and bit 7 chooses. Index 200 reads place 72 of
                // each half, and the blend keeps the upper one, 128 + 72.
                __m512i lower = _mm512_permutex2var_epi8(table[b][0], index, table[b][1]);
                __m512i higher = _mm512_permutex2var_epi8(table[b][2], index, table[b][3]);
                bytes[b] = _mm512_mask_blend_epi8(upper, lower, higher);
            }
            // Bytes 0..3 of each pixel side by side; unpacking works within
            // 128-bit lanes, so the pixels come out as 4 x 4 groups per lane.
            __m512i b01Low = _mm512_unpacklo_epi8(bytes[0], bytes[1]);
            __m512i b01High = _mm512_unpackhi_epi8(bytes[0], bytes[1]);
            __m512i b23Low = _mm512_unpacklo_epi8(bytes[2], bytes[3]);
            __m512i b23High = _mm512_unpackhi_epi8(bytes[2], bytes[3]);
            __m512i p0 = _mm512_unpacklo_epi16(b01Low, b23Low);    // lane L: pixels 16L + 0..3
            __m512i p1 = _mm512_unpackhi_epi16(b01Low, b23Low);    // 16L + 4..7
            __m512i p2 = _mm512_unpacklo_epi16(b01High, b23High);  // 16L + 8..11
            __m512i p3 = _mm512_unpackhi_epi16(b01High, b23High);  // 16L + 12..15
            // Put the groups back in order.
            __m512i q0 = _mm512_permutex2var_epi64(p0, low01, p1);
            __m512i q1 = _mm512_permutex2var_epi64(p2, low01, p3);
            __m512i q2 = _mm512_permutex2var_epi64(p0, high01, p1);
            __m512i q3 = _mm512_permutex2var_epi64(p2, high01, p3);
            // Joins the lower halves of q0 (pixels 0-7) and q1 (pixels 8-15), so o0 is pixels 0-15
            // in order.
            __m512i o0 = _mm512_permutex2var_epi64(q0, firstHalves, q1);
            __m512i o1 = _mm512_permutex2var_epi64(q0, secondHalves, q1);
            __m512i o2 = _mm512_permutex2var_epi64(q2, firstHalves, q3);
            __m512i o3 = _mm512_permutex2var_epi64(q2, secondHalves, q3);
            _mm512_storeu_si512(out + i, o0);
            _mm512_storeu_si512(out + i + 16, o1);
            _mm512_storeu_si512(out + i + 32, o2);
            _mm512_storeu_si512(out + i + 48, o3);
        }
        // A width of 150 gives 128, leaving 22 pixels for ConvertRow.
        return i;
    }

  private:
    alignas(64) std::uint8_t tables_[4][256];
};
#endif

template <typename Pixel>
void ConvertRowScaled(const std::uint8_t* source, const int* columns, int width,
                      const std::uint32_t lookup[256], Pixel* out) {
    for (int i = 0; i < width; ++i) out[i] = static_cast<Pixel>(lookup[source[columns[i]]]);
}

template <typename Pixel>
void Convert(const platform::PageView& page, const std::uint32_t lookup[256], const Rect& placement,
             std::uint8_t* target, long targetPitch) {
    const int width = placement.width;
    const int height = placement.height;
    if (width <= 0 || height <= 0 || page.width <= 0 || page.height <= 0) return;
    const bool sameWidth = width == page.width;
    std::vector<int> columns;
    if (!sameWidth) {
        columns.resize(static_cast<size_t>(width));
        const std::int32_t step = ScaleStep(page.width, width);
        // The columns are the same for every row, so they are worked out once per page.
        for (int x = 0; x < width; ++x) columns[static_cast<size_t>(x)] = SampledPixel(step, x);
    }
    const std::int32_t rowStep = ScaleStep(page.height, height);
#ifdef GLIMMORA_BYTE_PERMUTE
    std::optional<VectorRows> vector;
    // The vector path writes 32-bit pixels only, and below 64 pixels it would convert none, so
    // splitting the table would be wasted.
    if (sizeof(Pixel) == 4 && sameWidth && width >= 64 && VectorRows::Available()) {
        vector.emplace(lookup);
    }
#endif
    int previousSource = -1;
    const std::uint8_t* previousRow = nullptr;
    const size_t rowBytes = sizeof(Pixel) * static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        int sourceY = SampledPixel(rowStep, y);
        std::uint8_t* row = target + targetPitch * y;
        if (sourceY == previousSource) {
            // A page row shown on several screen rows is converted once.
            std::memcpy(row, previousRow, rowBytes);
            // previousRow stays on the row that was converted, and further repeats copy from it.
            // Comparing with the last source row is enough because sourceY never goes down.
            continue;
        }
        const std::uint8_t* source = page.pixels + static_cast<long>(page.pitch) * sourceY;
        Pixel* out = reinterpret_cast<Pixel*>(row);
        if (sameWidth) {
            int done = 0;
#ifdef GLIMMORA_BYTE_PERMUTE
            if (vector) {
                done = vector->Convert(source, width, reinterpret_cast<std::uint32_t*>(out));
            }
#endif
            // Starts after the pixels the vector path has done, or at 0 when it was not used.
            ConvertRow(source + done, width - done, lookup, out + done);
        } else {
            ConvertRowScaled(source, columns.data(), width, lookup, out);
        }
        previousSource = sourceY;
        previousRow = row;
    }
}

}  // namespace

bool Supported(const PixelFormat& format) {
    // ConvertPage writes any depth other than 16 as 32-bit pixels, so a format should pass this
    // test first.
    return (format.bitsPerPixel == 32 || format.bitsPerPixel == 16) && format.redMask &&
           format.greenMask && format.blueMask;
}

std::uint32_t PackColour(const PixelFormat& format, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue) {
    std::uint32_t pixel = Channel(format.redMask)(red) | Channel(format.greenMask)(green) |
                          Channel(format.blueMask)(blue);
    if (!format.swapBytes) return pixel;
    return format.bitsPerPixel == 16 ? Swap16(pixel) : Swap32(pixel);
}

void BuildLookup(const PixelFormat& format, const PALETTEENTRY* palette,
                 std::uint32_t lookup[256]) {
    // Each channel's 256 possible values first: three small tables, then one
    // or of three entries per palette entry.
    const Channel r(format.redMask), g(format.greenMask), b(format.blueMask);
    std::uint32_t red[256], green[256], blue[256];
    for (int v = 0; v < 256; ++v) {
        red[v] = r(static_cast<std::uint8_t>(v));
        green[v] = g(static_cast<std::uint8_t>(v));
        blue[v] = b(static_cast<std::uint8_t>(v));
    }
    for (int i = 0; i < 256; ++i) {
        std::uint32_t pixel =
            red[palette[i].peRed] | green[palette[i].peGreen] | blue[palette[i].peBlue];
        // The masks describe the pixel before swapping, so the bytes are turned only once the
        // channels are joined: 0x00336699 is stored as 0x99663300.
        if (format.swapBytes) pixel = format.bitsPerPixel == 16 ? Swap16(pixel) : Swap32(pixel);
        lookup[i] = pixel;
    }
}

std::int32_t ScaleStep(int pageSize, int shownSize) {
    if (pageSize <= 0 || shownSize <= 0) return 0;
    // Widened first, since a size above 32767 shifted by 16 overflows 32 bits. A page of 320 shown
    // at 640 gives 32768, half a page pixel per step.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(pageSize) << 16) / shownSize);
}

int SampledPixel(std::int32_t step, int shown) {
    // The centre of shown pixel 0 is half a step in, rounded to 16.16; every
    // later centre is a whole step further. One unit less first, so that a
    // centre exactly on a boundary lands in the pixel before it.
    std::int64_t first = (static_cast<std::int64_t>(step) * 0x8000 + 0x8000) >> 16;
    // Halving a page gives a step of 131072 and a first centre of 65536, right on a boundary; less
    // one, shown pixel 0 takes page pixel 0 and shown pixel 1 takes 2.
    return static_cast<int>((first - 1 + static_cast<std::int64_t>(step) * shown) >> 16);
}

void ConvertPage(const platform::PageView& page, const std::uint32_t lookup[256],
                 const PixelFormat& format, const Rect& placement, std::uint8_t* target,
                 long targetPitch) {
    // Without a page or a target nothing is written.
    if (page.pixels == nullptr || target == nullptr) return;
    if (format.bitsPerPixel == 16) {
        Convert<std::uint16_t>(page, lookup, placement, target, targetPitch);
    } else {
        Convert<std::uint32_t>(page, lookup, placement, target, targetPitch);
    }
}

}  // namespace glimmora::linux_desktop
