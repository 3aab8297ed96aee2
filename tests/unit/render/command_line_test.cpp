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
#include "tools/glimmora-render/EngineRun.h"

namespace {

// Starts the render tool as a child process and checks its exit status, its two output streams and
// the files it leaves behind. RenderTool gives each test a fresh folder: the tool works in work_,
// while Run captures its output one level up in root_, so WorkEntries shows only what the tool or
// the test put there. Expected pixels are computed in the test process with EvaluatePattern, after
// SetFieldGeometry has set the field size, and for PNG files they go through the palette from
// EnginePaletteAt.
struct RunResult {
    // Stays -1 if the child could not be started or was ended by a signal, a value no exit status
    // can have.
    int status = -1;
    std::string out;
    std::string err;
};

// Opens in binary mode so that image bytes arrive unchanged. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RenderTool : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, and afterwards pattern holds the real folder name.
        std::string pattern = testing::TempDir() + "glimmora-render-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        work_ = root_ + "/work";
        ASSERT_EQ(mkdir(work_.c_str(), 0755), 0);
        // Sets the field size for this process only, where the tests call EvaluatePattern. The
        // tool is a program of its own and does not take it over.
        SetFieldGeometry(640, 480);
    }

    // Also runs after a failed SetUp. If root_ is still empty, opening and removing the empty path
    // both fail and nothing is deleted.
    void TearDown() override { RemoveTree(root_); }

    // Works from the inside out, because a folder can be removed only once it is empty. For a
    // plain file opendir fails, and the path goes straight to std::remove.
    static void RemoveTree(const std::string& path) {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                // Following "." would never end, and ".." would climb out of the tree.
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
        // The child must never return into the test run. It leaves through _exit, which skips exit
        // handlers and does not flush buffers copied from the parent. Status 126 means the
        // preparation failed, 127 that the tool could not be started.
        if (pid == 0) {
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
            if (chdir(work_.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(GLIMMORA_RENDER_PATH));
            // The arguments go to execv without a shell, so empty strings, spaces and line feeds
            // arrive exactly as given. The pointers refer to the strings in args, and the list has
            // to end with a null pointer.
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        RunResult result;
        int status = 0;
        // Waiting comes before the files are read, since the output is complete only when the
        // child has ended.
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    // The set sorts the names, so the order in which readdir delivers them does not matter.
    // Folders are listed as well as files.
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

// A readable label for failure messages. It does not quote anything, so the single arguments
// cannot be told apart in it.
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
        // The header takes 3 + 8 + 4 = 15 bytes, and one byte for each pixel follows. The size
        // check makes the file 15 + 307200 bytes, with no room for anything more.
        const std::string header = "P5\n640 480\n255\n";
        ASSERT_EQ(file.size(), header.size() + 640 * 480) << name;
        EXPECT_EQ(file.substr(0, header.size()), header);
        // Counts the differences so that a broken pattern gives one failure instead of up to
        // 307200.
        int mismatches = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                // A plain char may be signed, and a byte above 127 would then compare as a
                // negative number. EvaluatePattern takes the row before the column.
                const auto byte = static_cast<unsigned char>(file[header.size() + y * 640 + x]);
                if (byte != EvaluatePattern(pattern, y, x)) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << name;
    }
    // Exactly the four requested files, so no temporary file may remain.
    EXPECT_EQ(WorkEntries(), (std::set<std::string>{"p0.pgm", "p20.pgm", "p39.pgm", "p45.pgm"}));
}

// Reads a PNG as 8-bit RGB; false if it is no PNG.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb) {
    // libpng's simplified interface wants the structure zeroed and the version set before the
    // first call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format has to be set before the size is computed, because PNG_IMAGE_SIZE depends on it:
    // 640 x 480 pixels of 3 bytes make 921600. libpng converts the file's own format to this one
    // while reading.
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

// The PNG shows the field through the saver's palette after `tick` ticks of
// a run seeded with `seed`.
void ExpectFieldThroughEnginePalette(const std::string& path, int pattern, uint32_t seed,
                                     int tick) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(path, &w, &h, &rgb));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    Palette palette{};
    std::string error;
    // The expected colours come from running the engine in this process with the same seed and
    // number of ticks.
    ASSERT_TRUE(EnginePaletteAt(seed, tick, &palette, &error)) << error;
    // Set again right before the comparison, so that EvaluatePattern uses this size whatever ran
    // earlier.
    SetFieldGeometry(640, 480);
    // Samples every 7th row and every 3rd column, which is 69 x 214 pixels and still covers the
    // whole picture.
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 3) {
            const Rgb c = palette[EvaluatePattern(pattern, y, x)];
            // Three bytes a pixel, row by row: x = 3, y = 7 starts at (7 * 640 + 3) * 3 = 13449.
            const uint8_t* p = &rgb[(y * 640 + x) * 3];
            ASSERT_EQ((Rgb{p[0], p[1], p[2]}), c) << x << ", " << y;
        }
    }
}

TEST_F(RenderTool, PngIsTheFieldThroughTheSaversPalette) {
    const RunResult r = Run({"pattern", "31", "--out", "diamond.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The command gave neither --seed nor --tick, so this also pins the tool's defaults, seed 1
    // and tick 200.
    ExpectFieldThroughEnginePalette(work_ + "/diamond.png", 31, 1, 200);

    const RunResult later = Run({"pattern", "12", "--out", "wheel.png", "--seed", "77",
                                 "--tick", "90"});
    ASSERT_EQ(later.status, 0) << later.err;
    ExpectFieldThroughEnginePalette(work_ + "/wheel.png", 12, 77, 90);
    EXPECT_NE(ReadFile(work_ + "/diamond.png"), ReadFile(work_ + "/wheel.png"));
}

TEST_F(RenderTool, AnimateWritesOneGifFramePerTickOrPerKTicks) {
    const RunResult r = Run({"animate", "--seed", "5", "--ticks", "7", "--out", "film.gif"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string film = ReadFile(work_ + "/film.gif");
    ASSERT_GT(film.size(), 6u);
    EXPECT_EQ(film.substr(0, 6), "GIF89a");
    // Each frame is 640 x 480 with a local colour table; count the image
    // descriptors by their fixed header bytes.
    const std::string descriptor("\x2C\x00\x00\x00\x00\x80\x02\xE0\x01", 9);
    // GIF stores numbers with the low byte first, so 80 02 is 0x0280 = 640 and E0 01 is 0x01E0 =
    // 480. The search goes on one byte after each hit.
    auto frames = [&](const std::string& data) {
        int n = 0;
        for (size_t at = data.find(descriptor); at != std::string::npos;
             at = data.find(descriptor, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(frames(film), 7);
    const RunResult sparse =
        Run({"animate", "--seed", "5", "--ticks", "7", "--every", "3", "--out", "sparse.gif"});
    ASSERT_EQ(sparse.status, 0) << sparse.err;
    EXPECT_EQ(frames(ReadFile(work_ + "/sparse.gif")), 3) << "ticks 1, 4 and 7";
    // The same seed makes the same film.
    ASSERT_EQ(Run({"animate", "--seed", "5", "--ticks", "7", "--out", "again.gif"}).status, 0);
    // The comparison is byte for byte, so nothing that changes from run to run may get into the
    // file.
    EXPECT_EQ(ReadFile(work_ + "/again.gif"), film);
}

// A frame's delay is 3 centiseconds a tick, and the longest --every fills
// the GIF's 16-bit delay exactly instead of wrapping to a short frame.
TEST_F(RenderTool, AnimateFrameDelaysAreThreeCentisecondsATick) {
    struct Case {
        const char* every;
        unsigned delay;
    };
    // 21845 * 3 = 65535 is the largest 16-bit value; one tick more would give 65538, which wraps
    // to 2.
    for (const Case& c : {Case{"1", 3u}, Case{"10", 30u}, Case{"21845", 65535u}}) {
        SCOPED_TRACE(c.every);
        const RunResult r =
            Run({"animate", "--ticks", "1", "--every", c.every, "--out", "delay.gif"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string film = ReadFile(work_ + "/delay.gif");
        // These bytes open a graphic control extension: introducer, label and block size 4. A
        // flags byte follows at offset 3, then the delay at 4 and 5, low byte first.
        const size_t control = film.find(std::string("\x21\xF9\x04", 3));
        ASSERT_NE(control, std::string::npos);
        ASSERT_GT(film.size(), control + 5);
        const unsigned delay = static_cast<unsigned char>(film[control + 4]) |
                               static_cast<unsigned char>(film[control + 5]) << 8;
        EXPECT_EQ(delay, c.delay);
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
    // Only lower limits, so the sheet may be larger than the bare thumbnails. Five rows of eight
    // would hold just 40 of the 46 patterns.
    EXPECT_GE(h, 6 * 120);
}

TEST_F(RenderTool, ReplacesAnExistingFileWhole) {
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the tool starts.
    std::ofstream(work_ + "/a.pgm") << "old";
    ASSERT_EQ(Run({"pattern", "1", "--out", "a.pgm"}).status, 0);
    // 15 bytes of header plus the pixels; had the old text been kept and added to, the file would
    // be 3 bytes longer.
    EXPECT_EQ(WorkFile("a.pgm").size(), 15u + 640 * 480);
}

TEST_F(RenderTool, TimeReportsEveryPatternAndTheMean) {
    const RunResult r = Run({"time", "--repeat", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    // The lines must come in the order of the pattern numbers, and regex_match has to cover a
    // whole line, so extra text on it fails.
    for (int p = 0; p < PatternCount; ++p) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_TRUE(std::regex_match(
            line, std::regex("pattern " + std::to_string(p) + ": [0-9]+\\.[0-9]{2} ns/pixel")))
            << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(std::regex_match(line, std::regex("mean: [0-9]+\\.[0-9]{2} ns/pixel"))) << line;
    // The plain per-pixel evaluation, timed in the same run, and the ratio.
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(std::regex_match(line, std::regex("plain mean: [0-9]+\\.[0-9]{2} ns/pixel")))
        << line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(std::regex_match(line, std::regex("ratio: [0-9]+\\.[0-9]{3}"))) << line;
    // Nothing may follow the ratio, so a further line in the report needs a change here.
    EXPECT_FALSE(std::getline(lines, line));
    EXPECT_TRUE(WorkEntries().empty());
}

TEST_F(RenderTool, HelpNamesEveryCommand) {
    // Asking for help is no error: it goes to standard output with status 0, and asking under a
    // command must name the other commands too.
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
    // A file that is already there must survive a refused run, even in the cases that name it as
    // their --out.
    std::ofstream(work_ + "/keep.pgm") << "precious";
    // Taken after the folder and the file were made, so both belong to the expected state. Each
    // case is compared with it, which lets all of them share one work folder.
    const std::set<std::string> before = WorkEntries();
    // Several values sit just past a limit: 46 follows the last pattern, 45, and 4294967296 is one
    // more than 32 bits can hold.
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
        // A line feed in what was given is shown, not obeyed.
        {{"pattern", "3", "--out", "a.pgm", "--x\ny"}, "'--x\\x0ay'"},
        {{"pattern", "3\r\n", "--out", "a.pgm"}, "'3\\x0d\\x0a'"},
        {{"pattern", "46", "--out", "keep.pgm"}, "46"},
        {{"gallery"}, "--out"},
        {{"gallery", "--out", "g.pgm"}, "g.pgm"},
        {{"gallery", "--out", "missing/g.png"}, "missing/g.png"},
        {{"gallery", "--out", "taken.png"}, "taken.png"},
        {{"gallery", "extra", "--out", "g.png"}, "extra"},
        {{"time", "--repeat", "0"}, "--repeat"},
        {{"time", "--fast"}, "--fast"},
        {{"pattern", "3", "--out", "a.png", "--seed", "-1"}, "--seed"},
        {{"pattern", "3", "--out", "a.png", "--seed", "4294967296"}, "--seed"},
        {{"pattern", "3", "--out", "a.png", "--tick", "x"}, "--tick"},
        {{"animate", "--out", "a.gif"}, "--ticks"},
        {{"animate", "--ticks", "0", "--out", "a.gif"}, "--ticks"},
        {{"animate", "--ticks", "5"}, "--out"},
        {{"animate", "--ticks", "5", "--out", "a.png"}, "a.png"},
        {{"animate", "--ticks", "5", "--every", "0", "--out", "a.gif"}, "--every"},
        // One more tick than a GIF frame's 16-bit delay can hold.
        {{"animate", "--ticks", "5", "--every", "21846", "--out", "a.gif"}, "21845"},
        {{"animate", "--ticks", "5", "--every", "3x", "--out", "a.gif"}, "--every"},
        {{"animate", "--ticks", "5", "--seed", "seed", "--out", "a.gif"}, "--seed"},
        {{"animate", "--ticks", "5", "--out", "missing/a.gif"}, "missing/a.gif"},
    };
    for (const BadCase& c : cases) {
        const RunResult r = Run(c.args);
        SCOPED_TRACE(Joined(c.args));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        // One line feed in all, and the next check puts it at the very end, so the message is a
        // single finished line. An argument's own line feed printed raw would raise the count.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the tool's name.
        EXPECT_EQ(r.err.rfind("glimmora-render: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
        EXPECT_EQ(WorkEntries(), before) << "a file was left behind or removed";
        // WorkEntries compares names only, so an overwritten file would go unnoticed without this
        // look at its content.
        EXPECT_EQ(WorkFile("keep.pgm"), "precious");
    }
}

}  // namespace
