/*
 * Feeds argument lists to the parser of glimmora-idle and checks the options it fills in, or the
 * one-line error it gives back. Parse puts the program's name in front, so the cases list only
 * what a user would type. Times come back in milliseconds, and idleGiven tells a chosen five
 * minutes from the default one.
 */
#include "desktop/idle/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace glimmora::idle {
namespace {

bool Parse(std::vector<const char*> args, IdleOptions& options, std::string& error) {
    // The parser takes element 0 for the program's name, so without this the first real argument
    // would be lost. args is a copy, which leaves the case tables untouched. data() has no closing
    // null, so only the count marks the end.
    args.insert(args.begin(), "glimmora-idle");
    return ParseIdleCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(IdleCommandLine, DefaultsToFiveMinutesQuietly) {
    IdleOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_EQ(options.idleMs, 300000u);
    EXPECT_FALSE(options.idleGiven);  // the desktop's blank may say otherwise
    EXPECT_EQ(options.lockAfterMs, 0u);
    EXPECT_FALSE(options.verbose);
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(options.version);
}

TEST(IdleCommandLine, ReadsEveryOption) {
    struct Case {
        std::vector<const char*> args;
        unsigned idleMs;
        bool verbose, help, version;
        unsigned lockAfterMs = 0;
    };
    // A bare number is seconds: 3 becomes 3000.
    const Case cases[] = {
        {{"--after", "90s"}, 90000, false, false, false},
        {{"--after=1h", "--verbose"}, 3600000, true, false, false},
        {{"--verbose", "--after", "3"}, 3000, true, false, false},
        {{"--after", "3", "--after", "4"}, 4000, false, false, false},  // the last one counts
        {{"--help"}, 300000, false, true, false},
        {{"--version"}, 300000, false, false, true},
        {{"--lock-after", "10m"}, 300000, false, false, false, 600000},
        {{"--lock-after=30", "--after", "2m"}, 120000, false, false, false, 30000},
    };
    for (const Case& c : cases) {
        IdleOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.idleMs, c.idleMs);
        EXPECT_EQ(options.lockAfterMs, c.lockAfterMs);
        // Seven characters cover both --after and --after=1h, while --lock-after differs at the
        // third one and so must leave idleGiven false.
        const bool afterGiven = std::any_of(c.args.begin(), c.args.end(), [](const char* arg) {
            return std::strncmp(arg, "--after", 7) == 0;
        });
        EXPECT_EQ(options.idleGiven, afterGiven);
        EXPECT_EQ(options.verbose, c.verbose);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
    }
}

TEST(IdleCommandLine, RefusesWithOneLineNamingTheProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    // An empty value after the equals sign is a bad time, not a missing one, and a name that
    // merely starts like an option is unknown.
    const Case cases[] = {
        {{"--after"}, "--after needs a time"},
        {{"--after", "soon"}, "bad time 'soon'"},
        {{"--after="}, "bad time ''"},
        {{"--after", "0"}, "bad time '0'"},
        {{"--after", "5m", "now"}, "unknown argument 'now'"},
        {{"/s"}, "unknown argument '/s'"},
        {{"--afterwards"}, "unknown argument '--afterwards'"},
        {{"--lock-after"}, "--lock-after needs a time"},
        {{"--lock-after", "never"}, "bad time 'never'"},
        {{"--lock-afterwards"}, "unknown argument '--lock-afterwards'"},
    };
    for (const Case& c : cases) {
        IdleOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace glimmora::idle
