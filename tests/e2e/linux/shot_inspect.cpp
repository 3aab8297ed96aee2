// Looks at a screenshot (binary PPM) for the monitor tests.
//
//   shot_inspect box FILE X Y W H
//       the bounding box of the pixels that are not black inside the region,
//       in screen coordinates: "X Y W H" ("none" when all is black)
//   shot_inspect differ FILE X1 Y1 X2 Y2 W H
//       how many pixels differ between two regions of the same size
//   shot_inspect sampling FILE X Y W H PAGEW PAGEH
//       whether the region is a PAGEW x PAGEH page scaled by nearest
//       neighbour, each shown pixel taking the page pixel that holds its
//       centre: "missing M extra E", where M counts the columns and rows that
//       should repeat the one before them (the same page column or row) and
//       do not, and E those that repeat it without being the same one (a
//       plain stretch of the picture can do that now and then)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const {
        return rgb.data() + 3 * (static_cast<size_t>(y) * width + x);
    }
    bool Black(int x, int y) const {
        const unsigned char* p = At(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
};

// The next number of a PPM header, past blanks and comment lines.
bool Number(FILE* file, int* value) {
    int c = std::fgetc(file);
    while (c == '#' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        if (c == '#') {
            while (c != '\n' && c != EOF) c = std::fgetc(file);
        }
        c = std::fgetc(file);
    }
    if (c < '0' || c > '9') return false;
    *value = 0;
    for (; c >= '0' && c <= '9'; c = std::fgetc(file)) *value = *value * 10 + (c - '0');
    return true;  // the one blank after the number is read too
}

bool Read(const char* path, Shot* shot) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    int maxValue = 0;
    bool ok = std::fgetc(file) == 'P' && std::fgetc(file) == '6' && Number(file, &shot->width) &&
              Number(file, &shot->height) && Number(file, &maxValue) && maxValue == 255 &&
              shot->width > 0 && shot->height > 0;
    if (ok) {
        shot->rgb.resize(3 * static_cast<size_t>(shot->width) * shot->height);
        ok = std::fread(shot->rgb.data(), 1, shot->rgb.size(), file) == shot->rgb.size();
    }
    std::fclose(file);
    return ok;
}

bool Inside(const Shot& shot, int x, int y, int w, int h) {
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= shot.width && y + h <= shot.height;
}

bool SameColumn(const Shot& shot, int a, int b, int y, int h) {
    for (int row = y; row < y + h; ++row) {
        if (std::memcmp(shot.At(a, row), shot.At(b, row), 3) != 0) return false;
    }
    return true;
}

bool SameRow(const Shot& shot, int a, int b, int x, int w) {
    return std::memcmp(shot.At(x, a), shot.At(x, b), 3 * static_cast<size_t>(w)) == 0;
}

// The page pixel whose area holds the centre of shown pixel i; a centre on a
// boundary takes the lower one.
long long Sampled(int page, int shown, int i) {
    long long numerator = (2LL * i + 1) * page;
    long long denominator = 2LL * shown;
    return (numerator + denominator - 1) / denominator - 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: shot_inspect box FILE X Y W H | differ FILE X1 Y1 X2 Y2 W H |"
                 " sampling FILE X Y W H PAGEW PAGEH\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    std::vector<int> n;
    for (int i = 3; i < argc; ++i) n.push_back(std::atoi(argv[i]));
    Shot shot;
    if (!Read(argv[2], &shot)) {
        std::fprintf(stderr, "shot_inspect: %s is not a binary PPM\n", argv[2]);
        return 1;
    }
    if (command == "box" && n.size() == 4 && Inside(shot, n[0], n[1], n[2], n[3])) {
        int left = shot.width, top = shot.height, right = -1, bottom = -1;
        for (int y = n[1]; y < n[1] + n[3]; ++y) {
            for (int x = n[0]; x < n[0] + n[2]; ++x) {
                if (shot.Black(x, y)) continue;
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                if (y > bottom) bottom = y;
            }
        }
        if (right < 0) {
            std::printf("none\n");
        } else {
            std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
        }
        return 0;
    }
    if (command == "differ" && n.size() == 6 && Inside(shot, n[0], n[1], n[4], n[5]) &&
        Inside(shot, n[2], n[3], n[4], n[5])) {
        long differing = 0;
        for (int y = 0; y < n[5]; ++y) {
            for (int x = 0; x < n[4]; ++x) {
                if (std::memcmp(shot.At(n[0] + x, n[1] + y), shot.At(n[2] + x, n[3] + y), 3)) {
                    ++differing;
                }
            }
        }
        std::printf("%ld\n", differing);
        return 0;
    }
    if (command == "sampling" && n.size() == 6 && Inside(shot, n[0], n[1], n[2], n[3]) &&
        n[4] > 0 && n[5] > 0) {
        const int x = n[0], y = n[1], w = n[2], h = n[3], pageW = n[4], pageH = n[5];
        long missing = 0, extra = 0;
        for (int i = 1; i < w; ++i) {
            bool repeats = Sampled(pageW, w, i) == Sampled(pageW, w, i - 1);
            bool same = SameColumn(shot, x + i, x + i - 1, y, h);
            if (repeats && !same) ++missing;
            if (!repeats && same) ++extra;
        }
        for (int i = 1; i < h; ++i) {
            bool repeats = Sampled(pageH, h, i) == Sampled(pageH, h, i - 1);
            bool same = SameRow(shot, y + i, y + i - 1, x, w);
            if (repeats && !same) ++missing;
            if (!repeats && same) ++extra;
        }
        std::printf("missing %ld extra %ld\n", missing, extra);
        return 0;
    }
    return Usage();
}
