// The command line: the program's name is skipped, the first significant
// character decides, and the preview's parent is read in decimal.
#include <string>
#include <vector>

#include "tests/unit/shell/ShellFixture.h"

namespace {

// Most tests here walk a table and call SetUp again at the top of each turn, because they expect
// counts such as one message box or one window per command line. SaverMain's result tells the
// outcomes apart: 1 after the about box, 0 after a full-screen or preview run, -1 for a refusal.
class CommandLine : public ShellTest {};

// A quoted name ends at its closing quote, even with no blank after it, and a missing quote
// swallows the whole line. An unquoted name ends at the first blank or control byte. Blanks and
// control bytes after the name are dropped too, so " \t \x01/c" leaves "/c".
TEST_F(CommandLine, TheProgramsNameIsSkipped) {
    struct Case {
        const char* commandLine;
        const char* tail;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\Glimmora.scr\" /s", "/s"},
        {"\"C:\\Program Files\\Glimmora.scr\"/s", "/s"},
        {"\"C:\\Program Files\\Glimmora.scr\"", ""},
        {"\"unterminated /s", ""},
        {"\"\"  /p 1234", "/p 1234"},
        {"C:\\SAVERS\\GLIMMORA.SCR /p 1234", "/p 1234"},
        {"glimmora.scr", ""},
        {"glimmora.scr \t \x01/c", "/c"},
        {"\xC9t\xE9.scr /s", "/s"},               // bytes above 0x7F belong to the name
        {" glimmora.scr /s", "glimmora.scr /s"},  // a leading blank keeps the first word
        {"\tglimmora.scr", "glimmora.scr"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A copy, since a literal cannot be passed as writable text. For the empty line, &line[0]
        // is the terminator, which is valid to point at.
        std::string line = c.commandLine;
        EXPECT_STREQ(SkipProgramName(&line[0]), c.tail) << "command line: " << c.commandLine;
    }
}

TEST_F(CommandLine, TheConfigurationLetterShowsTheAboutBox) {
    // Spaces, slashes and dashes before the letter are skipped in any mix, as "/-c" shows, and
    // whatever follows the letter is ignored. An empty tail counts as the configuration letter.
    for (const char* tail : {"", "c", "C", "/c", "-C", "  /c", "/c:1234", "c anything", "/-c"}) {
        SetUp();
        std::string text = tail;
        EXPECT_EQ(SaverMain(nullptr, nullptr, &text[0], SW_SHOWDEFAULT), 1) << tail;
        // An ASSERT and not an EXPECT, because the next line indexes the first box.
        ASSERT_EQ(hl::MessageBoxes().size(), 1u) << tail;
        const hl::MessageBoxRecord& box = hl::MessageBoxes()[0];
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.caption, "Glimmora 2");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
        EXPECT_EQ(box.text, AboutText);
        EXPECT_EQ(Count("CreateWindowExA"), 0);
        EXPECT_EQ(hl::DebugOutput(), "") << tail;  // nothing refused
    }
}

TEST_F(CommandLine, TheAboutTextIsFourLinesSeparatedByCarriageReturns) {
    const std::string text = AboutText;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Starts with one empty line, so the count is one more than the number of carriage returns:
    // three of them make four lines.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Glimmora 2 beta 1");
    EXPECT_FALSE(lines[1].empty());
    EXPECT_TRUE(lines[2].empty());
    EXPECT_FALSE(lines[3].empty());
}

TEST_F(CommandLine, OtherCharactersAndBadHandlesAreRefused) {
    // No window is added in this test, so "/p 999" is well formed but names nothing. A tab is not
    // skipped before the letter, unlike after the program's name, so "\t/s" is refused for its
    // tab.
    for (const char* tail : {"/a", "/x", "x", "?", "\x80", "\xFF", "+s", "/p 0", "/p", "/p x",
                             "/p -5", "/P", "/p 999", "\t/s"}) {
        SetUp();
        std::string text = tail;
        EXPECT_EQ(SaverMain(nullptr, nullptr, &text[0], SW_SHOWDEFAULT), -1) << tail;
        EXPECT_TRUE(hl::MessageBoxes().empty()) << tail;
        EXPECT_EQ(Count("CreateWindowExA"), 0) << tail;
        // The refusal comes before any window class is registered.
        EXPECT_EQ(Count("RegisterClassA"), 0) << tail;
    }
}

// On Linux a refusal says in one line what was refused (the debugger
// output, which is standard error there): the command line up to the end of
// the refused word.
TEST_F(CommandLine, ARefusalSaysWhatWasRefusedInOneLine) {
    struct Case {
        const char* tail;
        const char* line;
    };
    // The echo starts at the beginning of the tail, so "- /abc" keeps its prefix, and stops after
    // the refused word, so "-x more words" shows only "-x". Blanks after a bare "/p" are left out.
    const Case cases[] = {
        {"/x", "glimmora: unknown switch \"/x\" (try --help)\n"},
        {"-x more words", "glimmora: unknown switch \"-x\" (try --help)\n"},
        {"- /abc", "glimmora: unknown switch \"- /abc\" (try --help)\n"},
        {"\t/s", "glimmora: unknown switch \"\\x09/s\" (try --help)\n"},
        {"/p", "glimmora: \"/p\": no window id after it (/p WINDOW, try --help)\n"},
        {"/p   ", "glimmora: \"/p\": no window id after it (/p WINDOW, try --help)\n"},
        {"/p 12abc /s",
         "glimmora: \"/p 12abc\": not a window id (decimal digits, at most 4294967295)\n"},
        {"-P4294968530",
         "glimmora: \"-P4294968530\": not a window id (decimal digits, at most 4294967295)\n"},
        {"/p 12\x1b[2J",
         "glimmora: \"/p 12\\x1b[2J\": not a window id (decimal digits, at most 4294967295)\n"},
        {"/p 0", "glimmora: \"/p 0\": no such window\n"},
        {"/p 999 more", "glimmora: \"/p 999\": no such window\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        // With window 1234 present, "-P4294968530" would find it if the number were cut to 32
        // bits; the expected line shows it is refused as text instead.
        hl::AddForeignWindow(1234, 152, 112);
        std::string text = c.tail;
        EXPECT_EQ(SaverMain(nullptr, nullptr, &text[0], SW_SHOWDEFAULT), -1) << c.tail;
        EXPECT_EQ(hl::DebugOutput(), c.line) << c.tail;
        EXPECT_EQ(Count("OutputDebugStringA"), 1) << c.tail;
        EXPECT_EQ(Count("CreateWindowExA"), 0) << c.tail;
    }
}

TEST_F(CommandLine, TheRefusalLineEscapesAndBoundsTheEcho) {
    struct Case {
        Refusal why;
        std::string text;
        std::string line;
    };
    // Exactly the longest echo shown uncut; one more byte brings the three dots.
    const std::string forty(40, 'a');
    // The limit counts bytes before escaping: "/p " takes 3 of the forty, leaving 37, and each of
    // those grows to four characters in the line.
    std::string escapes;  // the 37 escape bytes that fit after "/p " in the forty shown
    for (int i = 0; i < 37; ++i) escapes += "\\x1b";
    const Case cases[] = {
        {Refusal::UnknownSwitch, "/x", "glimmora: unknown switch \"/x\" (try --help)\n"},
        // Control bytes, DEL, bytes past 0x7F, and the quote and backslash
        // that would make the echo ambiguous.
        {Refusal::UnknownSwitch, std::string("/\x01\x1b\x7f\x80\xff\"\\", 9),
         "glimmora: unknown switch \"/\\x01\\x1b\\x7f\\x80\\xff\\x22\\x5c\" (try --help)\n"},
        {Refusal::NoSuchWindow, "/p 5\n", "glimmora: \"/p 5\\x0a\": no such window\n"},
        // Forty bytes are shown whole; more are cut and marked.
        {Refusal::UnknownSwitch, forty,
         "glimmora: unknown switch \"" + forty + "\" (try --help)\n"},
        {Refusal::UnknownSwitch, forty + "b",
         "glimmora: unknown switch \"" + forty + "...\" (try --help)\n"},
        {Refusal::NotAWindowId, "/p " + std::string(5000, '\x1b'),
         "glimmora: \"/p " + escapes +
             "...\": not a window id (decimal digits, at most 4294967295)\n"},
    };
    for (const Case& c : cases) {
        char line[RefusalLineSize];
        FormatRefusal(c.why, c.text.data(), c.text.size(), line);
        // The failure note is cut to 60 characters because one case is 5003 bytes long.
        EXPECT_EQ(std::string(line), c.line) << c.text.substr(0, 60);
    }
}

TEST_F(CommandLine, TheSaverLetterRunsFullScreen) {
    // In "/s /p 1234" the first letter wins, and the preview request after it is ignored.
    for (const char* tail : {"/s", "-s", "s", "/S", "//s", " - /s", "/s /p 1234"}) {
        SetUp();
        // Scheduled before the call, since SaverMain returns only when the run is over and this
        // key press is what ends it.
        hl::ScheduleInput(9000, hl::KeyPress(' '));
        std::string text = tail;
        EXPECT_EQ(SaverMain(nullptr, nullptr, &text[0], SW_SHOWDEFAULT), 0) << tail;
        ASSERT_EQ(Count("CreateWindowExA"), 1) << tail;
        // Argument 2 of CreateWindowExA is the window's title, recorded with its quotes.
        EXPECT_EQ(hl::CallsNamed("CreateWindowExA")[0].args[2], "\"Screen Saver\"");
        EXPECT_EQ(childPreview, 0);
        EXPECT_EQ(appInstance, GetModuleHandleA(nullptr));
    }
}

TEST_F(CommandLine, ThePreviewLetterRunsInTheGivenWindow) {
    // The blank between letter and number is optional, leading zeros are allowed, and text after a
    // blank or tab that follows the number is ignored.
    for (const char* tail : {"/p 1234", "/P1234", "p    1234", "/p 00001234", "/p 1234 ",
                             "/p 1234 /x", "/p 1234\tmore"}) {
        SetUp();
        // The parent has to exist before SaverMain looks it up; otherwise the command line is
        // refused as for "/p 999".
        HWND parent = hl::AddForeignWindow(1234, 152, 112);
        hl::ScheduleInput(500, hl::CloseRequest());
        std::string text = tail;
        EXPECT_EQ(SaverMain(nullptr, nullptr, &text[0], SW_SHOWDEFAULT), 0) << tail;
        ASSERT_EQ(Count("CreateWindowExA"), 1) << tail;
        // Argument 8 is the parent window, which must be the very handle named on the command
        // line.
        EXPECT_EQ(hl::CallsNamed("CreateWindowExA")[0].args[8], Hex(parent)) << tail;
        EXPECT_EQ(childPreview, 1);
        EXPECT_EQ(hl::DebugOutput(), "") << tail;  // nothing refused
    }
}

// Window 1234 is there, so only the handle's text can refuse these: a value
// past 32 bits (4294968530 is 1234 cut to 32 bits) or digits run into other
// characters would otherwise name a window nobody asked for.
TEST_F(CommandLine, AnOverlongOrRunOnHandleIsRefused) {
    // Only a blank, a tab or the end may follow the digits: the control byte in "/p 1234\x01"
    // spoils the handle, though the same byte is skipped after a program name.
    for (const char* tail : {"/p 4294968530", "/p 98765432109876543210", "/p 1234x", "/p 1234-",
                             "/p 1234/s", "/p 1234\x01", "/p +1234"}) {
        SetUp();
        hl::AddForeignWindow(1234, 152, 112);
        std::string text = tail;
        EXPECT_EQ(SaverMain(nullptr, nullptr, &text[0], SW_SHOWDEFAULT), -1) << tail;
        EXPECT_EQ(Count("CreateWindowExA"), 0) << tail;
        EXPECT_TRUE(hl::MessageBoxes().empty()) << tail;
    }
}

TEST_F(CommandLine, HandlesAreDecimalDigitsThatFitIn32Bits) {
    struct Case {
        const char* text;
        bool taken;
        uint32_t value;
    };
    // The boundary is 4294967295, the largest 32-bit value; one more is refused rather than
    // wrapped to 0. The limit is on the value and not on the number of digits, so a long run of
    // leading zeros passes.
    const Case cases[] = {
        {"0", true, 0u},  // read, then refused as no window by the caller
        {"1234", true, 1234u},
        {"00042", true, 42u},
        {"4294967295", true, 4294967295u},
        {"000000000000004294967295", true, 4294967295u},  // leading zeros add nothing
        {"7 8", true, 7u},
        {"7\t", true, 7u},
        {"4294967296", false, 0u},
        {"4294968530", false, 0u},
        {"98765432109876543210", false, 0u},
        {"12ab", false, 0u},
        {"12\n", false, 0u},
        {"-5", false, 0u},
        {"+5", false, 0u},
        {" 5", false, 0u},
        {"", false, 0u},
    };
    for (const Case& c : cases) {
        // 99 is none of the expected values, so finding it afterwards proves that a refused text
        // leaves the caller's variable untouched.
        uint32_t value = 99u;
        EXPECT_EQ(ParseWindowHandle(c.text, &value), c.taken) << c.text;
        EXPECT_EQ(value, c.taken ? c.value : 99u) << c.text;
    }
}

}  // namespace
