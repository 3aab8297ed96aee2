// The i686 build's pictures: the pattern library compiled for the x87 unit
// (x87_fields) gives every pixel of every pattern the index EvaluatePattern
// gives here in double precision, once the unit rounds to 53 bits as the
// saver sets it at start-up, both per pixel and through the row evaluator
// that the saver's renderer uses. At the unit's own 64-bit setting it does
// not, which shows that this comparison can tell the two apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "patterns/Patterns.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr size_t FieldBytes = Width * Height;

struct Differences {
    std::vector<int> perPixel;  // pixels differing from EvaluatePattern, per pattern
    std::vector<int> rows;      // the same for the row evaluator
};

std::vector<unsigned char> ReferenceField(int pattern) {
    std::vector<unsigned char> field(FieldBytes);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            field[y * Width + x] = static_cast<unsigned char>(EvaluatePattern(pattern, y, x));
        }
    }
    return field;
}

int CountDifferent(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int count = 0;
    for (size_t i = 0; i < FieldBytes; ++i) count += a[i] != b[i];
    return count;
}

// Runs x87_fields at this precision and compares its fields with ours.
Differences CompareAt(const char* precision) {
    SetFieldGeometry(Width, Height);
    const std::string command = std::string(GLIMMORA_X87_FIELDS) + " " + precision;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    Differences found;
    if (pipe == nullptr) return found;
    std::vector<unsigned char> x87(FieldBytes);
    for (int pattern = 0; pattern < PatternCount; ++pattern) {
        const std::vector<unsigned char> reference = ReferenceField(pattern);
        for (std::vector<int>* counts : {&found.perPixel, &found.rows}) {
            if (std::fread(x87.data(), FieldBytes, 1, pipe) != 1) {
                ADD_FAILURE() << command << " ended early, at pattern " << pattern;
                pclose(pipe);
                return found;
            }
            counts->push_back(CountDifferent(reference, x87));
        }
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return found;
}

std::string Listed(const std::vector<int>& counts) {
    std::string text;
    for (size_t p = 0; p < counts.size(); ++p) {
        if (counts[p] != 0)
            text += " pattern " + std::to_string(p) + ": " + std::to_string(counts[p]);
    }
    return text.empty() ? " none" : text;
}

int Total(const std::vector<int>& counts) {
    int total = 0;
    for (int c : counts) total += c;
    return total;
}

TEST(X87Precision, At53BitsEveryPixelOfEveryPatternEqualsTheDoubleResult) {
    const Differences found = CompareAt("53");
    ASSERT_EQ(found.perPixel.size(), static_cast<size_t>(PatternCount));
    ASSERT_EQ(found.rows.size(), static_cast<size_t>(PatternCount));
    EXPECT_EQ(Total(found.perPixel), 0) << "per pixel, differing pixels:" << Listed(found.perPixel);
    EXPECT_EQ(Total(found.rows), 0) << "row evaluator, differing pixels:" << Listed(found.rows);
}

TEST(X87Precision, At64BitsSomePixelsDiffer) {
    const Differences found = CompareAt("64");
    ASSERT_EQ(found.perPixel.size(), static_cast<size_t>(PatternCount));
    std::printf(
        "x87 at 64 bits, pixels differing from the double result:\n  per pixel:%s\n  rows:%s\n",
        Listed(found.perPixel).c_str(), Listed(found.rows).c_str());
    EXPECT_GT(Total(found.perPixel) + Total(found.rows), 0)
        << "extended precision gave the double result everywhere: the comparison proves nothing";
}

}  // namespace
