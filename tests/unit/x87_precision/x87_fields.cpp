// The pattern library as the i686 Windows build computes it: every double
// operation on the x87 unit (this program is compiled with -mfpmath=387 and
// without SSE2). Writes, for every pattern 0..45 at 640 x 480, the field of
// EvaluatePattern and the field of the row evaluator (what the i686 saver's
// renderer calls: the row code with the scalar library functions), one byte a
// pixel, to standard output.
//   x87_fields 53   the x87 unit rounds to 53-bit mantissas, as the saver sets it
//   x87_fields 64   the unit's start-up setting, 64-bit mantissas
#include <fpu_control.h>

#include <cstdio>
#include <cstring>

#include "patterns/Patterns.h"
#include "patterns/rows/PatternRows.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

// The precision-control field, bits 8 and 9 of the control word: what
// _controlfp(_PC_53, _MCW_PC) changes on Windows.
void SetPrecision(bool double53) {
    fpu_control_t word;
    _FPU_GETCW(word);
    word = static_cast<fpu_control_t>((word & ~_FPU_EXTENDED) |
                                      (double53 ? _FPU_DOUBLE : _FPU_EXTENDED));
    _FPU_SETCW(word);
}

unsigned char field[Height][Width];

bool Write() {
    return std::fwrite(field, sizeof field, 1, stdout) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "53") != 0 && std::strcmp(argv[1], "64") != 0)) {
        std::fputs("usage: x87_fields 53|64\n", stderr);
        return 2;
    }
#if __FLT_EVAL_METHOD__ != 2 || defined(__SSE2__)
#error "x87_fields must be compiled for the x87 unit (-mfpmath=387 -U__SSE2__)"
#endif
    SetPrecision(std::strcmp(argv[1], "53") == 0);
    SetFieldGeometry(Width, Height);
    PatternRowEvaluator rows(RowPath::Portable);
    for (int pattern = 0; pattern < PatternCount; ++pattern) {
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                field[y][x] = static_cast<unsigned char>(EvaluatePattern(pattern, y, x));
            }
        }
        if (!Write()) return 1;
        for (int y = 0; y < Height; ++y) rows.Row(pattern, y, 0, Width, field[y]);
        if (!Write()) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
