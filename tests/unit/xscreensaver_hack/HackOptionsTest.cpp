#include "desktop/xscreensaver/HackOptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"

namespace glimmora::hack {
namespace {

using Action = HackRequest::Action;

struct IdCase {
    const char* text;
    bool ok;
    uint32_t id;
};

TEST(WindowId, ReadsDecimalAndHexadecimalAndRefusesTheRest) {
    const IdCase cases[] = {
        {"4194313", true, 4194313u},
        {"0x400009", true, 0x400009u},
        {"0X40000A", true, 0x40000Au},  // MATE writes 0x%X
        {"0xabcDEF", true, 0xABCDEFu},
        {"  0x1c00003\n", true, 0x1C00003u},
        {"0123", true, 123u},               // a leading zero is still decimal
        {"4294967295", true, 0xFFFFFFFFu},  // the largest id
        {"0xffffffff", true, 0xFFFFFFFFu},
        {"4294967296", false, 0},  // one more does not wrap around to 0
        {"0x100000000", false, 0},
        {"99999999999999999999999", false, 0},
        {"0", false, 0},
        {"0x0", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"0x", false, 0},
        {"x10", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {"12ab", false, 0},
        {"0x12g", false, 0},
        {"1 2", false, 0},
        {"0b101", false, 0},
    };
    for (const IdCase& c : cases) {
        uint32_t id = 7;
        EXPECT_EQ(ParseWindowId(c.text, &id), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(id, c.ok ? c.id : 7u) << "'" << c.text << "' (a refused id leaves the output)";
    }
}

struct ArgsCase {
    std::vector<std::string> args;
    const char* variable;  // XSCREENSAVER_WINDOW, null when unset
    Action action;
    uint32_t window;
    const char* messagePart;  // for refusals: a piece the line must contain
};

TEST(HackArguments, DecideTheWindowOrRefuseClearly) {
    const ArgsCase cases[] = {
        // The daemon's usual call: --root and the variable.
        {{"--root"}, "0x600008", Action::RunInWindow, 0x600008u, nullptr},
        {{"-root"}, "6291464", Action::RunInWindow, 6291464u, nullptr},
        // MATE's theme may rely on the variable alone.
        {{}, "0X1E00004", Action::RunInWindow, 0x1E00004u, nullptr},
        // --root outside a daemon: the root window of the display.
        {{"--root"}, nullptr, Action::RunOnRoot, 0, nullptr},
        {{"--root"}, "", Action::RunOnRoot, 0, nullptr},
        // An explicit window wins over the variable and over --root.
        {{"--window-id", "0x2a"}, "0x600008", Action::RunInWindow, 42u, nullptr},
        {{"--root", "--window-id", "42"}, "0x600008", Action::RunInWindow, 42u, nullptr},
        {{"-window-id", "0x2a"}, nullptr, Action::RunInWindow, 42u, nullptr},
        {{"--window-id=1234"}, nullptr, Action::RunInWindow, 1234u, nullptr},
        {{"--window-id", "5", "--window-id", "6"}, nullptr, Action::RunInWindow, 6u, nullptr},
        // What the daemon or its settings may add is ignored.
        {{"--root", "--fps", "--install", "--window", "--visual", "default"},
         "0x600008",
         Action::RunInWindow,
         0x600008u,
         nullptr},
        {{"-fps", "-visual=GL", "--window-id", "77"}, nullptr, Action::RunInWindow, 77u, nullptr},
        {{"--help"}, "0x600008", Action::ShowHelp, 0, nullptr},
        {{"-h"}, nullptr, Action::ShowHelp, 0, nullptr},
        // Nothing to draw in.
        {{}, nullptr, Action::Refuse, 0, "--root or --window-id"},
        {{}, "", Action::Refuse, 0, "XSCREENSAVER_WINDOW"},
        {{"--fps"}, nullptr, Action::Refuse, 0, "no window to draw in"},
        // Values that are not window ids.
        {{"--window-id"}, nullptr, Action::Refuse, 0, "--window-id needs a value"},
        {{"--window-id", "zz"}, nullptr, Action::Refuse, 0, "'zz' is not a window id"},
        {{"--window-id", "0"}, nullptr, Action::Refuse, 0, "'0' is not a window id"},
        {{"--window-id", "--root"}, nullptr, Action::Refuse, 0, "'--root' is not a window id"},
        {{"--window-id="}, nullptr, Action::Refuse, 0, "'' is not a window id"},
        {{"--root"}, "garbage", Action::Refuse, 0, "XSCREENSAVER_WINDOW='garbage'"},
        {{}, "0x", Action::Refuse, 0, "XSCREENSAVER_WINDOW='0x'"},
        {{"--visual"}, nullptr, Action::Refuse, 0, "--visual needs a value"},
        // Anything else is a mistake worth saying so.
        {{"--root", "--speed", "3"}, "0x600008", Action::Refuse, 0, "unknown option '--speed'"},
        {{"/s"}, nullptr, Action::Refuse, 0, "unexpected argument '/s'"},
        {{"--root", "extra"}, "0x600008", Action::Refuse, 0, "unexpected argument 'extra'"},
        {{"-"}, nullptr, Action::Refuse, 0, "unexpected argument '-'"},
        {{"--root=yes"}, nullptr, Action::Refuse, 0, "--root takes no value"},
    };
    for (const ArgsCase& c : cases) {
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        label += "| variable " + std::string(c.variable ? c.variable : "(unset)");

        const HackRequest request = ParseHackArguments(c.args, c.variable);
        EXPECT_EQ(request.action, c.action) << label << ": " << request.message;
        if (c.action == Action::RunInWindow) {
            EXPECT_EQ(request.window, c.window) << label;
        }
        if (c.messagePart != nullptr) {
            EXPECT_NE(request.message.find(c.messagePart), std::string::npos)
                << label << ": message '" << request.message << "'";
            EXPECT_EQ(request.message.find('\n'), std::string::npos) << "one line: " << label;
        }
    }
}

TEST(HackArguments, UsageNamesEveryOption) {
    const std::string usage = Usage();
    for (const char* word :
         {"--root", "--window-id ID", "XSCREENSAVER_WINDOW", "--fps", "--install", "--window",
          "--visual", "animates in any window", "left to the daemon"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
}

TEST(SaverProgram, ArgumentsRunThePreviewPathWithADecimalId) {
    EXPECT_EQ(SaverArguments("/opt/g/bin/glimmora", 0x600008u),
              (std::vector<std::string>{"/opt/g/bin/glimmora", "/p", "6291464"}));
    // The largest id stays unsigned: glimmora reads it back modulo 2^32.
    EXPECT_EQ(SaverArguments("glimmora", 0xFFFFFFFFu)[2], "4294967295");
}

struct EnvironmentCase {
    std::vector<const char*> current;  // without the closing null
    std::vector<std::string> expected;
};

TEST(SaverProgram, EnvironmentIsTheHacksOwnWithHostedModeOn) {
    const EnvironmentCase cases[] = {
        {{}, {"GLIMMORA_HOSTED=1"}},
        // Everything the daemon set is passed on, in its order.
        {{"DISPLAY=:3", "XSCREENSAVER_WINDOW=0x600008", "HOME=/h"},
         {"DISPLAY=:3", "XSCREENSAVER_WINDOW=0x600008", "HOME=/h", "GLIMMORA_HOSTED=1"}},
        // A value of its own, whatever it was, gives way: the hack always hosts.
        {{"GLIMMORA_HOSTED=0", "DISPLAY=:3"}, {"DISPLAY=:3", "GLIMMORA_HOSTED=1"}},
        {{"GLIMMORA_HOSTED=", "GLIMMORA_HOSTED=yes"}, {"GLIMMORA_HOSTED=1"}},
        // Only that exact name: longer names and entries without '=' stay.
        {{"GLIMMORA_HOSTED_BY=x", "GLIMMORA_HOSTED", "XGLIMMORA_HOSTED=0"},
         {"GLIMMORA_HOSTED_BY=x", "GLIMMORA_HOSTED", "XGLIMMORA_HOSTED=0", "GLIMMORA_HOSTED=1"}},
    };
    for (const EnvironmentCase& c : cases) {
        std::vector<const char*> current = c.current;
        current.push_back(nullptr);
        EXPECT_EQ(SaverEnvironment(current.data()), c.expected) << c.current.size() << " entries";
    }
    EXPECT_EQ(SaverEnvironment(nullptr), (std::vector<std::string>{"GLIMMORA_HOSTED=1"}));
}

TEST(SaverProgram, CandidatesAreBesideTheHackThenTheInstalledLayout) {
    const std::vector<std::string> installed = {"/usr/local/bin", "/usr/bin"};
    struct Case {
        const char* hackDir;
        const char* hackToBin;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"/usr/libexec/xscreensaver",
         "../../bin",
         {"/usr/libexec/xscreensaver/glimmora", "/usr/libexec/xscreensaver/../../bin/glimmora"}},
        {"/b/bin", ".", {"/b/bin/glimmora"}},
        {"/usr/libexec/xscreensaver",
         "/opt/glimmora/bin",
         {"/usr/libexec/xscreensaver/glimmora", "/opt/glimmora/bin/glimmora"}},
        // The hack's folder unknown, or only known relative to the current
        // folder: never a path the current folder decides, only absolute ones.
        {"", "../bin", {"/usr/local/bin/glimmora", "/usr/bin/glimmora"}},
        {".", "../bin", {"/usr/local/bin/glimmora", "/usr/bin/glimmora"}},
        {"bin", ".", {"/usr/local/bin/glimmora", "/usr/bin/glimmora"}},
        {"",
         "/opt/glimmora/bin",
         {"/opt/glimmora/bin/glimmora", "/usr/local/bin/glimmora", "/usr/bin/glimmora"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaverProgramCandidates(c.hackDir, c.hackToBin, installed), c.expected)
            << "'" << c.hackDir << "' '" << c.hackToBin << "'";
    }
    // Relative or empty installed folders are passed over; the same path once.
    EXPECT_EQ(SaverProgramCandidates("", "../bin", {"", "bin", "/usr/bin", "/usr/bin"}),
              (std::vector<std::string>{"/usr/bin/glimmora"}));
    EXPECT_TRUE(SaverProgramCandidates("", ".", {}).empty());
}

// A scratch folder tree, removed at the end.
class ScratchTree : public glimmora::test::ScratchFolder {
  protected:
    std::string MakeDir(const std::string& relative) {
        const std::string path = folder_ + "/" + relative;
        const std::string command = "mkdir -p '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }
    std::string MakeFile(const std::string& relative, mode_t mode) {
        const std::string path = folder_ + "/" + relative;
        std::ofstream(path) << "#!/bin/sh\n";
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }
};

TEST_F(ScratchTree, FindsTheFirstExecutableFileAndSkipsTheRest) {
    const std::string hackDir = MakeDir("libexec/xscreensaver");
    MakeDir("bin");
    const std::vector<std::string> candidates = SaverProgramCandidates(hackDir, "../../bin", {});

    // Nothing there yet.
    EXPECT_EQ(FindSaverProgram(candidates), "");

    // A file that cannot be run, and a folder of that name, are no program.
    MakeFile("bin/glimmora", 0644);
    MakeDir("libexec/xscreensaver/glimmora");
    EXPECT_EQ(FindSaverProgram(candidates), "");

    // The installed layout.
    ASSERT_EQ(chmod((folder_ + "/bin/glimmora").c_str(), 0755), 0);
    EXPECT_EQ(FindSaverProgram(candidates), candidates[1]);

    // One beside the hack (the build folder) comes first.
    ASSERT_EQ(rmdir((hackDir + "/glimmora").c_str()), 0);
    MakeFile("libexec/xscreensaver/glimmora", 0755);
    EXPECT_EQ(FindSaverProgram(candidates), candidates[0]);
}

}  // namespace
}  // namespace glimmora::hack
