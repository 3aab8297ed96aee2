// The pieces of glimmora-render that need no process: the colour ramp, the
// digit font, the extension rule and the all-or-nothing output file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tools/glimmora-render/Colouring.h"
#include "tools/glimmora-render/Font.h"
#include "tools/glimmora-render/ImageFiles.h"
#include "tools/glimmora-render/OutputFile.h"

namespace {

// Adds up the three channel differences as one number, so a limit on it can be used up by one
// channel or shared among them: (255, 64, 64) to (255, 72, 60) is 0 + 8 + 4 = 12.
int ColourDistance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Entries 0 and 255 are fixed black and white and stand outside the cycle, so the loop runs over 1
// to 254 only and does not measure the jumps into and out of those two.
TEST(SmoothRamp, IsSmoothAndClosesItsCycle) {
    const Palette ramp = SmoothRamp();
    EXPECT_EQ(ramp[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(ramp[255], (Rgb{255, 255, 255}));
    EXPECT_EQ(ramp[1], (Rgb{255, 64, 64}));  // t = 0: full red, the others at a quarter
    std::set<int> distinct;
    for (int i = 1; i <= 254; ++i) {
        const int next = i == 254 ? 1 : i + 1;  // 254 sits next to 1
        EXPECT_LE(ColourDistance(ramp[i], ramp[next]), 20) << i;
        // Packs a colour into one integer so that the set can count it: (255, 64, 64) becomes
        // 0xFF4040. This needs channels from 0 to 255, or two colours could share a key.
        distinct.insert(ramp[i].r << 16 | ramp[i].g << 8 | ramp[i].b);
    }
    // With 254 entries, this leaves room for at most 13 repeats.
    EXPECT_GT(distinct.size(), 240u);  // a ramp, not a few flat steps
}

// Flattens a glyph row by row into a string of '#' and '.', so equal strings mean equal shapes and
// a set of ten proves that no two digits look alike.
TEST(Font, DigitsAreDistinctGlyphs) {
    std::set<std::string> glyphs;
    for (int d = 0; d < 10; ++d) {
        std::string bits;
        for (int y = 0; y < kGlyphHeight; ++y) {
            for (int x = 0; x < kGlyphWidth; ++x) bits += DigitDot(d, x, y) ? '#' : '.';
        }
        glyphs.insert(bits);
    }
    EXPECT_EQ(glyphs.size(), 10u);
    // A digit above 9, or a column past the last one (2), reads as unlit.
    EXPECT_FALSE(DigitDot(10, 0, 0));
    EXPECT_FALSE(DigitDot(1, 3, 0));
}

TEST(Font, DrawNumberPaintsOnlyInsideItsBox) {
    RgbImage image(40, 20, Rgb{0, 0, 0});
    const Rgb white{255, 255, 255};
    DrawNumber(image, 2, 3, 45, 2, white);
    // Two digits of 3 columns and one blank column between them make 7 columns, at scale 2 that is
    // 14 pixels.
    EXPECT_EQ(NumberWidth(45, 2), 14);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The height of 10 is 5 glyph rows at scale 2, so the box covers x 2 to 15 and y 3 to
            // 12.
            const bool inside = x >= 2 && x < 2 + 14 && y >= 3 && y < 3 + 10;
            if (!inside) {
                EXPECT_EQ(image.Get(x, y), (Rgb{0, 0, 0})) << x << ", " << y;
            }
        }
    }
    // The top row of '4' is "#.#", of '5' "###": dots at glyph columns 0 and 2, then 0..2.
    EXPECT_EQ(image.Get(2, 3), white);
    // Glyph column n starts at x = 2 + 2n: the gap in '4' is column 1, x = 4, and '5' begins at
    // column 4, x = 10.
    EXPECT_EQ(image.Get(4, 3), (Rgb{0, 0, 0}));
    EXPECT_EQ(image.Get(6, 3), white);
    EXPECT_EQ(image.Get(10, 3), white);
    EXPECT_EQ(image.Get(12, 3), white);
    // The '8' needs 6 x 10 pixels, but only 2 x 2 are left in this corner of the 40 x 20 image.
    DrawNumber(image, 38, 18, 8, 2, white);  // clipped, no crash
}

// Only the last path component counts, so "dir.png/a" has no extension. Case is ignored, and a
// name that is nothing but an extension is Unknown.
TEST(FormatOfPath, ByExtension) {
    const struct {
        const char* path;
        ImageFormat format;
    } cases[] = {
        {"a.pgm", ImageFormat::Pgm},         {"out/a.png", ImageFormat::Png},
        {"A.PNG", ImageFormat::Png},         {"dir.png/a.pgm", ImageFormat::Pgm},
        {"a.bmp", ImageFormat::Unknown},     {"a", ImageFormat::Unknown},
        {"dir.png/a", ImageFormat::Unknown}, {".png", ImageFormat::Unknown},
        {"out/.png", ImageFormat::Unknown},  {"a.png.", ImageFormat::Unknown},
        {"", ImageFormat::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatOfPath(c.path), c.format) << c.path;
}

class TempFolder : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "glimmora-render-pieces.XXXXXX";
        // mkdtemp replaces the six X's in place, so it needs a writable string, and dir_ can take
        // the name only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // rmdir takes only an empty folder, so the entries go first; remove() also deletes the
        // empty folders that a test made. Entries() returns a finished set, so nothing is deleted
        // while the directory is being read.
        for (const std::string& name : Entries()) std::remove((dir_ + "/" + name).c_str());
        rmdir(dir_.c_str());
    }
    // A set makes the comparison independent of readdir's order. A folder that cannot be opened
    // gives the same empty set as an empty one.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            closedir(d);
        }
        return names;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
};

TEST_F(TempFolder, OutputFileAppearsOnlyWhenCommitted) {
    const std::string path = dir_ + "/a.pgm";
    std::string error;
    {
        // The inner scope ends this object's life without a Commit, which is what has to remove
        // the temporary file.
        OutputFile file;
        ASSERT_TRUE(file.Open(path, &error)) << error;
        std::fputs("partial", file.Stream());
        EXPECT_EQ(Entries().count("a.pgm"), 0u);  // only the temporary name exists
    }                                             // not committed: removed
    EXPECT_TRUE(Entries().empty());

    OutputFile file;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    std::fputs("whole", file.Stream());
    ASSERT_TRUE(file.Commit(&error)) << error;
    // Comparing the whole folder also shows that the temporary name is gone after the commit.
    EXPECT_EQ(Entries(), (std::set<std::string>{"a.pgm"}));
    EXPECT_EQ(Read("a.pgm"), "whole");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "not left private like a temporary file";
}

TEST_F(TempFolder, OutputFileIntoMissingFolderFailsWithOneLine) {
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.Open(dir_ + "/missing/a.png", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(Entries().empty());
}

TEST_F(TempFolder, AFolderInTheWayIsRefusedAtOpenOrAtCommit) {
    ASSERT_EQ(mkdir((dir_ + "/taken.png").c_str(), 0755), 0);
    std::string error;
    OutputFile early;
    EXPECT_FALSE(early.Open(dir_ + "/taken.png", &error));
    EXPECT_NE(error.find("taken.png"), std::string::npos) << error;

    // A folder that appears while the file is being written.
    OutputFile late;
    ASSERT_TRUE(late.Open(dir_ + "/late.png", &error)) << error;
    std::fputs("bytes", late.Stream());
    // This mkdir can succeed because the final name stays free until Commit.
    ASSERT_EQ(mkdir((dir_ + "/late.png").c_str(), 0755), 0);
    EXPECT_FALSE(late.Commit(&error));
    // late is still alive here, so the failed Commit itself has removed the temporary file, not
    // the destructor.
    EXPECT_EQ(Entries(), (std::set<std::string>{"taken.png", "late.png"}));
}

}  // namespace
