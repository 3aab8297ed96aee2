// glimmora-render as a program: what it writes, and how it refuses bad
// input (one line on standard error, exit status 2, no file left behind).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "patterns/Patterns.h"
#include "tools/glimmora-render/Colouring.h"

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RenderTool : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "glimmora-render-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        work_ = root_ + "/work";
        ASSERT_EQ(mkdir(work_.c_str(), 0755), 0);
        SetFieldGeometry(640, 480);
    }

    void TearDown() override { RemoveTree(root_); }

    static void RemoveTree(const std::string& path) {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") RemoveTree(path + "/" + name);
            }
            closedir(d);
        }
        std::remove(path.c_str());
    }

    // Runs glimmora-render inside the work folder; its output is captured
    // in files of the root folder, outside the work folder.
    RunResult Run(const std::vector<std::string>& args) {
        const std::string outPath = root_ + "/stdout", errPath = root_ + "/stderr";
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
            if (chdir(work_.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(GLIMMORA_RENDER_PATH));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        RunResult result;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    std::set<std::string> WorkEntries() const {
        std::set<std::string> names;
        if (DIR* d = opendir(work_.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            closedir(d);
        }
        return names;
    }

    std::string WorkFile(const std::string& name) const { return ReadFile(work_ + "/" + name); }

    std::string root_, work_;
};

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

TEST_F(RenderTool, PgmHoldsTheIndexFieldAndNothingElse) {
    for (int pattern : {0, 20, 39, 45}) {
        const std::string name = "p" + std::to_string(pattern) + ".pgm";
        const RunResult r = Run({"pattern", std::to_string(pattern), "--out", name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string file = WorkFile(name);
        const std::string header = "P5\n640 480\n255\n";
        ASSERT_EQ(file.size(), header.size() + 640 * 480) << name;
        EXPECT_EQ(file.substr(0, header.size()), header);
        int mismatches = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const auto byte = static_cast<unsigned char>(file[header.size() + y * 640 + x]);
                if (byte != EvaluatePattern(pattern, y, x)) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << name;
    }
    EXPECT_EQ(WorkEntries(), (std::set<std::string>{"p0.pgm", "p20.pgm", "p39.pgm", "p45.pgm"}));
}

// Reads a PNG as 8-bit RGB; false if it is no PNG.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

TEST_F(RenderTool, PngIsTheFieldThroughTheRamp) {
    const RunResult r = Run({"pattern", "31", "--out", "diamond.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(work_ + "/diamond.png", &w, &h, &rgb));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    const Palette ramp = SmoothRamp();
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 3) {
            const Rgb c = ramp[EvaluatePattern(31, y, x)];
            const uint8_t* p = &rgb[(y * 640 + x) * 3];
            ASSERT_EQ((Rgb{p[0], p[1], p[2]}), c) << x << ", " << y;
        }
    }
}

TEST_F(RenderTool, GalleryIsOnePngSheetOfAllPatterns) {
    const RunResult r = Run({"gallery", "--out", "gallery.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(WorkEntries(), (std::set<std::string>{"gallery.png"}));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(work_ + "/gallery.png", &w, &h, &rgb));
    // Eight columns of 160 x 120 thumbnails, six rows for 46 patterns.
    EXPECT_GE(w, 8 * 160);
    EXPECT_GE(h, 6 * 120);
}

TEST_F(RenderTool, ReplacesAnExistingFileWhole) {
    std::ofstream(work_ + "/a.pgm") << "old";
    ASSERT_EQ(Run({"pattern", "1", "--out", "a.pgm"}).status, 0);
    EXPECT_EQ(WorkFile("a.pgm").size(), 15u + 640 * 480);
}

TEST_F(RenderTool, TimeReportsEveryPatternAndTheMean) {
    const RunResult r = Run({"time", "--repeat", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    for (int p = 0; p < PatternCount; ++p) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_TRUE(std::regex_match(
            line, std::regex("pattern " + std::to_string(p) + ": [0-9]+\\.[0-9]{2} ns/pixel")))
            << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(std::regex_match(line, std::regex("mean: [0-9]+\\.[0-9]{2} ns/pixel"))) << line;
    EXPECT_FALSE(std::getline(lines, line));
    EXPECT_TRUE(WorkEntries().empty());
}

TEST_F(RenderTool, HelpNamesEveryCommand) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"pattern", "--help"}, {"-h"}}) {
        const RunResult r = Run(args);
        EXPECT_EQ(r.status, 0) << Joined(args);
        for (const char* word : {"pattern", "gallery", "time", "--out", ".pgm", ".png"}) {
            EXPECT_NE(r.out.find(word), std::string::npos) << word;
        }
        EXPECT_EQ(r.err, "");
    }
}

struct BadCase {
    std::vector<std::string> args;
    const char* mention;  // a word the error line must contain
};

TEST_F(RenderTool, BadInputIsOneLineExitTwoAndNoFile) {
    ASSERT_EQ(mkdir((work_ + "/taken.png").c_str(), 0755), 0);  // a folder where a file would go
    std::ofstream(work_ + "/keep.pgm") << "precious";
    const std::set<std::string> before = WorkEntries();
    const BadCase cases[] = {
        {{}, "command"},
        {{"paint"}, "paint"},
        {{"pattern"}, "number"},
        {{"pattern", "46", "--out", "a.pgm"}, "46"},
        {{"pattern", "-1", "--out", "a.pgm"}, "-1"},
        {{"pattern", "1000", "--out", "a.png"}, "1000"},
        {{"pattern", "abc", "--out", "a.pgm"}, "abc"},
        {{"pattern", "3x", "--out", "a.pgm"}, "3x"},
        {{"pattern", "", "--out", "a.pgm"}, "number"},
        {{"pattern", "99999999999999999999", "--out", "a.pgm"}, "99999999999999999999"},
        {{"pattern", "3"}, "--out"},
        {{"pattern", "3", "--out"}, "--out"},
        {{"pattern", "3", "4", "--out", "a.pgm"}, "4"},
        {{"pattern", "3", "--out", "a.bmp"}, "a.bmp"},
        {{"pattern", "3", "--out", "noextension"}, "noextension"},
        {{"pattern", "3", "--out", "missing/a.pgm"}, "missing/a.pgm"},
        {{"pattern", "3", "--out", "taken.png"}, "taken.png"},
        {{"pattern", "3", "--out", "keep.pgm", "--out", "b.pgm"}, "twice"},
        {{"pattern", "3", "--out", "a.pgm", "--colour", "x"}, "--colour"},
        {{"pattern", "3", "-x", "--out", "a.pgm"}, "-x"},
        {{"pattern", "46", "--out", "keep.pgm"}, "46"},
        {{"gallery"}, "--out"},
        {{"gallery", "--out", "g.pgm"}, "g.pgm"},
        {{"gallery", "--out", "missing/g.png"}, "missing/g.png"},
        {{"gallery", "--out", "taken.png"}, "taken.png"},
        {{"gallery", "extra", "--out", "g.png"}, "extra"},
        {{"time", "--repeat", "0"}, "--repeat"},
        {{"time", "--fast"}, "--fast"},
    };
    for (const BadCase& c : cases) {
        const RunResult r = Run(c.args);
        SCOPED_TRACE(Joined(c.args));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_EQ(r.err.rfind("glimmora-render: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
        EXPECT_EQ(WorkEntries(), before) << "a file was left behind or removed";
        EXPECT_EQ(WorkFile("keep.pgm"), "precious");
    }
}

}  // namespace
