// The report of a failed DirectDraw call: the log file's bytes, the debugger
// text, the hand-back to GDI, the box, and every way the hand-back can fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/DDError.h"
#include "platform/headless/Headless.h"
#include "platform/platform.h"
#include "tests/unit/platform/HeadlessDisplay.h"

namespace {

using glimmora::testing::Display;
using glimmora::testing::HeadlessTest;
namespace headless = glimmora::headless;

// The tests pass this as a plain number and expect the text DDERR_SURFACELOST, which ties the
// reported name to the numeric code itself.
const HRESULT kSurfaceLost = static_cast<HRESULT>(0x887601C2u);

// Another file that a name planted in the folder may lead to.
const char* const kVictim = "victim.txt";
// The line ends in a plain LF, so a report written over or after it would change what Contents
// returns.
const char* const kVictimText = "notes of another user\n";

// Each test writes its log in a folder of its own, so tests can run side by side.
class ReportTest : public HeadlessTest {
  protected:
    // The log is opened by a bare relative name, so changing the working directory is what moves
    // it into the test's own folder. The old directory is saved first, because TearDown needs it
    // to leave the folder again.
    void SetUp() override {
        HeadlessTest::SetUp();
        char previous[PATH_MAX];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        previous_ = previous;
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char folder[] = "/tmp/glimmora-report-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        ASSERT_EQ(chdir(folder), 0);
    }

    // The names are removed while the working directory is still the test folder, since they are
    // relative. The results are ignored because many tests leave one or both names absent, and
    // rmdir is there for the test that puts a folder in the log's place. The folder itself can go
    // only when it is empty.
    void TearDown() override {
        std::remove("DDError.txt");
        rmdir("DDError.txt");
        std::remove(kVictim);
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        rmdir(folder_.c_str());
    }

    // stat follows symbolic links, so a link that leads nowhere counts as no log.
    static bool LogExists() {
        struct stat info;
        return stat("DDError.txt", &info) == 0;
    }

    static std::string Log() { return Contents("DDError.txt"); }

    // Binary mode keeps the CR bytes that the line-end checks depend on. A file that cannot be
    // opened gives an empty string, not an error.
    static std::string Contents(const char* name) {
        std::ifstream file(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string previous_;
    std::string folder_;
};

// Result 0 is the success case: the return value is 0 and no log, recorded call or box may appear.
// A failing result returns 1, which lets a caller use the return value as its test for failure.
TEST_F(ReportTest, SuccessReportsNothing) {
    Display display;
    glimmora::testing::OpenDisplay(&display);
    headless::ClearCalls();
    EXPECT_EQ(ReportDDError(display.window, display.ddraw, 0, "engine/Glimmora.cpp", 232), 0);
    EXPECT_FALSE(LogExists());
    EXPECT_TRUE(headless::Calls().empty());
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

// One report takes two forms. The log has CR LF line ends and closes with an empty line; the
// debugger output and the box share a text with bare LF and nothing after the line number.
TEST_F(ReportTest, TheLogHoldsTheReportWithCrLfLineEnds) {
    Display display;
    glimmora::testing::OpenDisplay(&display);
    EXPECT_EQ(
        ReportDDError(display.window, display.ddraw, kSurfaceLost, "engine/Glimmora.cpp", 232), 1);
    EXPECT_EQ(Log(),
              "DirectDraw error = DDERR_SURFACELOST\r\n"
              "Source file: engine/Glimmora.cpp\r\n"
              "Line no: 232\r\n"
              "\r\n");
    const char* text =
        "DirectDraw error = DDERR_SURFACELOST\n"
        "Source file: engine/Glimmora.cpp\n"
        "Line no: 232";
    EXPECT_EQ(headless::DebugOutput(), text);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].owner, display.window);
    EXPECT_EQ(headless::MessageBoxes()[0].text, text);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "DirectDraw error");
    EXPECT_EQ(headless::MessageBoxes()[0].type, static_cast<UINT>(MB_OK));
}

// The second call replaces the log instead of adding to it. Its result, 1, has no name in the
// report and becomes UNKNOWN, and line -7 shows that the number is printed as signed.
TEST_F(ReportTest, OnlyTheLatestReportIsKept) {
    ReportDDError(NULL, NULL, kSurfaceLost, "a.cpp", 1);
    ReportDDError(NULL, NULL, 1, "b.cpp", -7);
    EXPECT_EQ(Log(), "DirectDraw error = UNKNOWN\r\nSource file: b.cpp\r\nLine no: -7\r\n\r\n");
}

// The box is drawn by GDI, so the GDI page must be in front and the low palette entries readable
// before it opens. This test follows the whole hand-back on a display where nothing fails.
TEST_F(ReportTest, TheDisplayIsHandedBackToGdiWithSixteenReadableColours) {
    Display display;
    glimmora::testing::OpenDisplay(&display);
    // Without this flip the GDI page would already be in front, and the check at the end could not
    // tell whether the report brought it back.
    ASSERT_EQ(display.primary->Flip(NULL, DDFLIP_WAIT), DD_OK);  // the GDI page is hidden
    headless::ClearCalls();
    ReportDDError(display.window, display.ddraw, DDERR_WASSTILLDRAWING, "engine/Glimmora.cpp", 376);
    // The order matters. The debugger text goes out before the display is touched, the palette is
    // reached through the GDI surface, both references are released in reverse order, and the box
    // comes last because it waits for the user.
    EXPECT_EQ(headless::CallNames(), (std::vector<std::string>{
                                         "OutputDebugStringA",
                                         "ddraw.IDirectDraw::FlipToGDISurface",
                                         "ddraw.IDirectDraw::GetGDISurface",
                                         "primary.IDirectDrawSurface::GetPalette",
                                         "palette.IDirectDrawPalette::SetEntries",
                                         "palette.IDirectDrawPalette::Release",
                                         "primary.IDirectDrawSurface::Release",
                                         "MessageBoxA",
                                     }));
    EXPECT_EQ(headless::CallsNamed("IDirectDrawPalette::SetEntries")[0].args[0], "0");
    EXPECT_EQ(headless::CallsNamed("IDirectDrawPalette::SetEntries")[0].args[1], "0");
    EXPECT_EQ(headless::CallsNamed("IDirectDrawPalette::SetEntries")[0].args[2], "16");

    // The references obtained for the report were given back.
    EXPECT_EQ(display.primary->AddRef(), 2u);
    EXPECT_EQ(display.primary->Release(), 1u);
    EXPECT_EQ(display.palette->AddRef(), 3u);
    EXPECT_EQ(display.palette->Release(), 2u);

    struct Colour {
        BYTE red, green, blue;
    };
    // Entry 0 is black and entry 15 white. Between them red, green and blue repeat, except that
    // entry 10 is magenta and the cycle starts again with red at entry 11.
    const Colour expected[16] = {
        {0, 0, 0},   {255, 0, 0}, {0, 255, 0}, {0, 0, 255},     {255, 0, 0},   {0, 255, 0},
        {0, 0, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},     {255, 0, 255}, {255, 0, 0},
        {0, 255, 0}, {0, 0, 255}, {255, 0, 0}, {255, 255, 255},
    };
    const PALETTEENTRY* shown = headless::ShownPalette();
    ASSERT_NE(shown, nullptr);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].peRed, expected[i].red);
        EXPECT_EQ(shown[i].peGreen, expected[i].green);
        EXPECT_EQ(shown[i].peBlue, expected[i].blue);
    }
    // The report writes 16 entries from index 0, so index 16 is the first one it must leave as it
    // was, with red still 0.
    for (int i = 16; i < 256; ++i) EXPECT_EQ(shown[i].peRed, 0) << i;
    // GetGDISurface hands out a reference of its own, which is why the test releases the surface
    // after comparing it.
    LPDIRECTDRAWSURFACE gdi = nullptr;
    ASSERT_EQ(display.ddraw->GetGDISurface(&gdi), DD_OK);
    EXPECT_EQ(gdi, display.primary);  // the GDI page is shown again
    gdi->Release();
}

// Whatever part of the hand-back is missing, nothing is called through it
// and the box is still shown.
TEST_F(ReportTest, AMissingDirectDrawSurfaceOrPaletteIsPassedOver) {
    // The calls field is the complete expected sequence, so an extra call fails the case just as a
    // missing one does.
    struct Case {
        const char* name;
        const char* failingCall;  // "" for none
        bool nullDirectDraw;
        std::vector<std::string> calls;
    };
    // The cases break the chain one link further on each time. With no DirectDraw object no
    // display call is made at all; when GetPalette fails, the surface obtained just before it must
    // still be released.
    const Case cases[] = {
        {"no DirectDraw object", "", true, {"OutputDebugStringA", "MessageBoxA"}},
        {"no GDI surface",
         "IDirectDraw::GetGDISurface",
         false,
         {"OutputDebugStringA", "ddraw.IDirectDraw::FlipToGDISurface",
          "ddraw.IDirectDraw::GetGDISurface", "MessageBoxA"}},
        {"no palette",
         "IDirectDrawSurface::GetPalette",
         false,
         {"OutputDebugStringA", "ddraw.IDirectDraw::FlipToGDISurface",
          "ddraw.IDirectDraw::GetGDISurface", "primary.IDirectDrawSurface::GetPalette",
          "primary.IDirectDrawSurface::Release", "MessageBoxA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset drops the forced failure and the recorded boxes of the previous case;
        // otherwise the count of one box would not hold from the second case on.
        headless::Reset();
        Display display;
        glimmora::testing::OpenDisplay(&display);
        // The failure is set after the display has been opened, so it meets the report and not the
        // setup.
        if (c.failingCall[0] != '\0') headless::FailCall(c.failingCall, DDERR_GENERIC);
        headless::ClearCalls();
        LPDIRECTDRAW ddraw = c.nullDirectDraw ? nullptr : display.ddraw;
        EXPECT_EQ(ReportDDError(display.window, ddraw, DDERR_SURFACELOST, "f.cpp", 9), 1);
        EXPECT_EQ(headless::CallNames(), c.calls);
        EXPECT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(
            Log(),
            "DirectDraw error = DDERR_SURFACELOST\r\nSource file: f.cpp\r\nLine no: 9\r\n\r\n");
    }
}

// Here the palette is really detached rather than GetPalette being forced to fail. The single
// surface release gives back the reference from GetGDISurface, and no palette entry may be set.
TEST_F(ReportTest, AGdiSurfaceWithoutPaletteIsPassedOver) {
    Display display;
    glimmora::testing::OpenDisplay(&display);
    ASSERT_EQ(display.primary->SetPalette(NULL), DD_OK);
    headless::ClearCalls();
    EXPECT_EQ(ReportDDError(display.window, display.ddraw, DDERR_SURFACELOST, "f.cpp", 9), 1);
    EXPECT_TRUE(headless::CallsNamed("IDirectDrawPalette::SetEntries").empty());
    EXPECT_EQ(headless::CallsNamed("IDirectDrawSurface::Release").size(), 1u);
    EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

// Opening a folder for writing fails even for root, so this case works under any account. The
// folder must still be there afterwards, which shows that the report does not clear the name to
// make room for its log.
TEST_F(ReportTest, ALogThatCannotBeOpenedIsPassedOver) {
    ASSERT_EQ(mkdir("DDError.txt", 0700), 0);  // a folder in the log's place
    EXPECT_EQ(ReportDDError(NULL, NULL, DDERR_SURFACELOST, "f.cpp", 9), 1);
    struct stat info;
    ASSERT_EQ(stat("DDError.txt", &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_FALSE(headless::DebugOutput().empty());
    EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

// A name planted in the folder (which may be shared with other users) never
// leads the log elsewhere, never blocks it, and is left as it was; the report
// still reaches the debugger output and the box, and one line says why the
// log was not written.
TEST_F(ReportTest, AnUnsafeLogIsLeftAloneAndTheReportStillShown) {
    // The lambdas capture nothing, so they convert to the plain function pointer in plant. The why
    // field is a fragment that must occur in the line on standard error.
    struct Case {
        const char* name;
        bool (*plant)();  // false: the case cannot be made here
        const char* why;
    };
    // The link cases are told apart by where a write would land: in the existing victim, or in a
    // new victim created through the link. In the FIFO case an ordinary blocking open for writing
    // would wait for a reader and hang the test.
    const Case cases[] = {
        {"symbolic link to another file", [] { return symlink(kVictim, "DDError.txt") == 0; },
         "symbolic link"},
        {"symbolic link to no file yet",
         [] { return std::remove(kVictim) == 0 && symlink(kVictim, "DDError.txt") == 0; },
         "symbolic link"},
        {"hard link to another file", [] { return link(kVictim, "DDError.txt") == 0; },
         "other hard links"},
        {"FIFO without a reader", [] { return mkfifo("DDError.txt", 0666) == 0; }, "FIFO"},
        {"file of another user",
         [] {
             if (geteuid() != 0) return false;  // only root can give a file away
             std::ofstream("DDError.txt") << "theirs\n";
             return chown("DDError.txt", 65534, 65534) == 0;
         },
         "another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        // remove deletes a link itself and not its target, so the old plant goes first and the
        // victim is then written afresh with known text. In the other order the write could meet a
        // victim that is still tied to the planted name.
        std::remove("DDError.txt");
        std::ofstream(kVictim) << kVictimText;
        if (!c.plant()) {
            std::printf("skipped: %s\n", c.name);
            continue;
        }
        // lstat describes the planted name itself; stat would follow a symbolic link and compare
        // the victim instead.
        struct stat before;
        ASSERT_EQ(lstat("DDError.txt", &before), 0);

        testing::internal::CaptureStderr();
        EXPECT_EQ(ReportDDError(NULL, NULL, kSurfaceLost, "f.cpp", 9), 1);
        const std::string errors = testing::internal::GetCapturedStderr();

        const char* text = "DirectDraw error = DDERR_SURFACELOST\nSource file: f.cpp\nLine no: 9";
        EXPECT_EQ(headless::DebugOutput(), text);
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(headless::MessageBoxes()[0].text, text);
        EXPECT_NE(errors.find("DDError.txt not written"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.why), std::string::npos) << errors;

        struct stat after;
        ASSERT_EQ(lstat("DDError.txt", &after), 0);
        // st_mode holds the file type as well as the permissions, so this also catches a link or
        // FIFO that was replaced by a regular file.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_uid, before.st_uid);
        struct stat victim;
        // The victim is missing just in the case whose plant removed it. There the failing stat
        // must say ENOENT; in the other cases the text must be unchanged.
        if (stat(kVictim, &victim) == 0) {
            EXPECT_EQ(Contents(kVictim), kVictimText);
        } else {
            EXPECT_EQ(errno, ENOENT) << "nothing was created through the link";
        }
    }
}

// A FIFO with a reader opens at once, but is still no file to write into.
TEST_F(ReportTest, AFifoWithAReaderGetsNothing) {
    ASSERT_EQ(mkfifo("DDError.txt", 0600), 0);
    // With O_NONBLOCK a read end opens at once without a writer. Once it is open, a non-blocking
    // open for writing succeeds too, so the failure to open no longer protects the FIFO and its
    // file type has to be checked.
    const int reader = open("DDError.txt", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReportDDError(NULL, NULL, kSurfaceLost, "f.cpp", 9), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("not a regular file"), std::string::npos) << errors;
    char byte;
    // read gives 0 when no writer has the FIFO open and -1 when there is nothing to read yet. A
    // positive count would mean that a byte of the report arrived.
    EXPECT_LE(read(reader, &byte, 1), 0) << "the report went into the FIFO";
    close(reader);
    EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

// Others may read the log, never write it, whatever the umask.
TEST_F(ReportTest, ANewLogIsWritableOnlyByItsOwner) {
    // A usual umask would strip the write bits of group and others and hide a mode that is too
    // wide. With 0 the file shows exactly the mode it was created with.
    const mode_t previous = umask(0);
    ReportDDError(NULL, NULL, kSurfaceLost, "f.cpp", 9);
    umask(previous);
    struct stat info;
    ASSERT_EQ(stat("DDError.txt", &info), 0);
    // The mask drops the file type and keeps the permission bits along with set-user-ID,
    // set-group-ID and sticky, none of which may be set.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(Log(),
              "DirectDraw error = DDERR_SURFACELOST\r\nSource file: f.cpp\r\nLine no: 9\r\n\r\n");
}

// The text is limited to 1023 characters. The part before the name takes 50, so 973 of the 3000
// letters remain and the line number is lost entirely. The log still gets its closing CR LF pairs
// after the cut.
TEST_F(ReportTest, ASourceNameLongerThanTheReportIsCut) {
    std::string longName(3000, 'x');
    EXPECT_EQ(ReportDDError(NULL, NULL, DDERR_SURFACELOST, longName.c_str(), 123), 1);
    std::string prefix = "DirectDraw error = DDERR_SURFACELOST\nSource file: ";
    std::string expected = (prefix + longName).substr(0, 1023);
    EXPECT_EQ(headless::DebugOutput(), expected);
    EXPECT_EQ(headless::MessageBoxes()[0].text, expected);
    std::string log = Log();
    EXPECT_EQ(log.size(), 1023u + 1u + 4u);  // one more byte for the CR of the first line
    EXPECT_EQ(log.substr(log.size() - 6), "xx\r\n\r\n");
}

// This is the exact fit: 19 characters of heading, 34 of error name, a line end, 13 for the source
// label, 935 of source name, another line end and 20 for the last line make 1023. One more letter
// in the name would cut the final digit.
TEST_F(ReportTest, TheLongestNameAndLineFitWithALongSourceName) {
    std::string name(935, 'n');
    HRESULT longest = DDERR_OVERLAYCOLORKEYONLYONEACTIVE;
    EXPECT_EQ(ReportDDError(NULL, NULL, longest, name.c_str(), INT_MIN), 1);
    std::string text = headless::DebugOutput();
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.substr(text.size() - 20), "Line no: -2147483648");
}

}  // namespace
