// The row evaluator's speed on one thread: every pattern's whole 640 x 480
// field, rendered `rounds` times; each pattern counts with its best round.
// Built natively (bench/CMakeLists.txt) and for WebAssembly
// (web/CMakeLists.txt), so bench/web-speed.sh can set the two side
// by side.
//
//   row_speed [--path best|portable|sse2|avx2] [--rounds N]
//   row_speed --check [--path ...]
//
// Prints "path NAME" and "ns/pixel MEAN" (the mean over the patterns). With
// --check it times nothing: it holds every row of a few fields against
// EvaluatePattern pixel by pixel and exits 1 if any index differs (the
// WebAssembly build's own sines and arctangents are checked this way under
// Node).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "patterns/Patterns.h"
#include "patterns/rows/PatternRows.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

bool ParsePath(const char* name, RowPath* path) {
    const struct {
        const char* name;
        RowPath path;
    } kPaths[] = {{"best", RowPath::Best},
                  {"portable", RowPath::Portable},
                  {"sse2", RowPath::Sse2},
                  {"avx2", RowPath::Avx2}};
    for (const auto& known : kPaths) {
        if (std::strcmp(name, known.name) == 0) {
            *path = known.path;
            return true;
        }
    }
    return false;
}

const char* PathName(RowPath path) {
    switch (path) {
        case RowPath::Portable:
            return "portable";
        case RowPath::Sse2:
            return "sse2";
        case RowPath::Avx2:
            return "avx2";
        default:
            return BestRowPathName();
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: row_speed [--check] [--path best|portable|sse2|avx2] [--rounds N]\n");
    return 2;
}

// Every pixel of every pattern's field, row by row against pixel by pixel:
// the timed field, the smallest the row code takes, and fields whose rows,
// from the starting column given, end in part of a vector.
int Check(PatternRowEvaluator& rows, RowPath path) {
    const struct {
        int width, height, x0;
    } kFields[] = {{kWidth, kHeight, 0}, {40, 40, 0}, {333, 211, 3}, {1366, 97, 5}};
    std::vector<unsigned char> row(1366);
    long differing = 0;
    long pixels = 0;
    for (const auto& field : kFields) {
        SetFieldGeometry(field.width, field.height);
        for (int pattern = 0; pattern < PatternCount; ++pattern) {
            for (int y = 0; y < field.height; ++y) {
                rows.Row(pattern, y, field.x0, field.width, row.data());
                for (int x = field.x0; x < field.width; ++x) {
                    ++pixels;
                    const int want = EvaluatePattern(pattern, y, x) & 0xFF;
                    const int got = row[x - field.x0];
                    if (got == want) continue;
                    if (++differing <= 5) {
                        std::printf("%d x %d, pattern %d at (%d, %d): %d, pixel by pixel %d\n",
                                    field.width, field.height, pattern, x, y, got, want);
                    }
                }
            }
        }
    }
    std::printf("path %s: %ld of %ld pixels differ from EvaluatePattern\n", PathName(path),
                differing, pixels);
    return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    RowPath path = RowPath::Best;
    int rounds = 3;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--path") == 0 && i + 1 < argc) {
            if (!ParsePath(argv[++i], &path)) return Usage();
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
            if (rounds < 1 || rounds > 1000) return Usage();
        } else {
            return Usage();
        }
    }
    if (!RowPathAvailable(path)) {
        std::fprintf(stderr, "row_speed: the %s path is not available here\n", PathName(path));
        return 1;
    }

    PatternRowEvaluator rows(path);
    SetFieldGeometry(kWidth, kHeight);
    if (check) return Check(rows, path);
    std::vector<unsigned char> field(static_cast<size_t>(kWidth) * kHeight);
    double sum = 0;
    unsigned checksum = 0;
    for (int pattern = 0; pattern < PatternCount; ++pattern) {
        double best = 0;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (int y = 0; y < kHeight; ++y) {
                rows.Row(pattern, y, 0, kWidth, &field[static_cast<size_t>(y) * kWidth]);
            }
            const std::chrono::duration<double, std::nano> spent =
                std::chrono::steady_clock::now() - start;
            const double perPixel = spent.count() / (kWidth * kHeight);
            if (round == 0 || perPixel < best) best = perPixel;
        }
        for (unsigned char index : field) checksum = checksum * 31 + index;
        sum += best;
    }
    std::printf("path %s\n", PathName(path));
    std::printf("ns/pixel %.3f\n", sum / PatternCount);
    std::printf("checksum %08x\n", checksum);
    return 0;
}
