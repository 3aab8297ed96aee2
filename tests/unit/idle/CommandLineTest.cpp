/*
 * Sends argument lists through Parse and checks either the options that were filled in or the
 * error text. Each case gets fresh options and an empty error, so nothing carries over from the
 * case before. Accepted lines are compared in all four fields, which also shows that one option
 * leaves the others at their defaults.
 */
#include "desktop/idle/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glimmora::idle {
namespace {

bool Parse(std::vector<const char*> args, IdleOptions& options, std::string& error) {
    // The parser expects main's layout with the program name first, so {"--after", "90s"} arrives
    // with a count of 3. Unlike main's argv, this array has no null after its last entry: the
    // parser must stop by the count.
    args.insert(args.begin(), "glimmora-idle");
    return ParseIdleCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(IdleCommandLine, DefaultsToFiveMinutesQuietly) {
    IdleOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_EQ(options.idleMs, 300000u);
    EXPECT_FALSE(options.verbose);
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(options.version);
}

TEST(IdleCommandLine, ReadsEveryOption) {
    struct Case {
        std::vector<const char*> args;
        unsigned idleMs;
        bool verbose, help, version;
    };
    // A bare number is taken as seconds, so "3" gives 3000 ms.
    const Case cases[] = {
        {{"--after", "90s"}, 90000, false, false, false},
        {{"--after=1h", "--verbose"}, 3600000, true, false, false},
        {{"--verbose", "--after", "3"}, 3000, true, false, false},
        {{"--after", "3", "--after", "4"}, 4000, false, false, false},  // the last one counts
        {{"--help"}, 300000, false, true, false},
        {{"--version"}, 300000, false, false, true},
    };
    for (const Case& c : cases) {
        IdleOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.idleMs, c.idleMs);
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
    // "--after=" carries an empty time, so it gets another message than "--after" with nothing
    // behind it. "--afterwards" shows that starting like an option is not enough.
    const Case cases[] = {
        {{"--after"}, "--after needs a time"},
        {{"--after", "soon"}, "bad time 'soon'"},
        {{"--after="}, "bad time ''"},
        {{"--after", "0"}, "bad time '0'"},
        {{"--after", "5m", "now"}, "unknown argument 'now'"},
        {{"/s"}, "unknown argument '/s'"},
        {{"--afterwards"}, "unknown argument '--afterwards'"},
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
