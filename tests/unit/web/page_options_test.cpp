// The page's address: ?seed, ?pattern, ?awake and (in the tests' build)
// ?clock taken when they fit, and everything else left out with a line that
// names it.
#include <gtest/gtest.h>

#include <ostream>

#include "web/PageOptions.h"

namespace {

using glimmora::web::kMostIgnoredLines;
using glimmora::web::PageBuild;
using glimmora::web::PageOptions;
using glimmora::web::ParsePageOptions;

TEST(PageOptions, NoQueryIsTheUsualPage) {
    for (const char* query : {"", "?", "?&&"}) {
        const PageOptions options = ParsePageOptions(query, PageBuild::Shipped);
        EXPECT_FALSE(options.seeded) << query;
        EXPECT_EQ(options.pattern, -1) << query;
        EXPECT_FALSE(options.simulatedClock) << query;
        EXPECT_FALSE(options.keepAwake) << query;
        EXPECT_TRUE(options.ignored.empty()) << query;
    }
}

TEST(PageOptions, TakesEveryKnownParameter) {
    const PageOptions options = ParsePageOptions(
        "?seed=4294967295&pattern=45&clock=simulated&awake=1", PageBuild::ForTests);
    EXPECT_TRUE(options.seeded);
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.pattern, 45);
    EXPECT_TRUE(options.simulatedClock);
    EXPECT_TRUE(options.keepAwake);
    EXPECT_TRUE(options.ignored.empty());

    const PageOptions plain =
        ParsePageOptions("seed=0&pattern=0&clock=real&awake=0", PageBuild::ForTests);
    EXPECT_TRUE(plain.seeded);
    EXPECT_EQ(plain.seed, 0u);
    EXPECT_EQ(plain.pattern, 0);
    EXPECT_FALSE(plain.simulatedClock);
    EXPECT_FALSE(plain.keepAwake);
}

// A link to the page people get cannot switch on the clock that stands the
// picture still: the parameter is left out with its line, the rest taken.
TEST(PageOptions, TheShippedPageHasNoTestClock) {
    for (const char* query : {"?clock=simulated&seed=3", "?seed=3&clock=real"}) {
        const PageOptions options = ParsePageOptions(query, PageBuild::Shipped);
        EXPECT_FALSE(options.simulatedClock) << query;
        EXPECT_TRUE(options.seeded) << query;
        ASSERT_EQ(options.ignored.size(), 1u) << query;
        EXPECT_NE(options.ignored[0].find("clock"), std::string::npos) << options.ignored[0];
    }
}

TEST(PageOptions, DecodesTheAddressesEncoding) {
    const PageOptions options = ParsePageOptions("?%73eed=%31%32&pattern=%37", PageBuild::Shipped);
    EXPECT_EQ(options.seed, 12u);
    EXPECT_EQ(options.pattern, 7);
    EXPECT_TRUE(options.ignored.empty());
}

struct BadQuery {
    const char* query;
    const char* named;  // what the line about it must mention
};

// Cases named by their query in the test list, not by their bytes.
void PrintTo(const BadQuery& bad, std::ostream* out) {
    *out << '"' << bad.query << '"';
}

class PageOptionsBad : public testing::TestWithParam<BadQuery> {};

// The value is left out, the rest stays as without it, and one line says so.
TEST_P(PageOptionsBad, IsLeftOutWithALine) {
    const PageOptions options = ParsePageOptions(GetParam().query, PageBuild::ForTests);
    EXPECT_FALSE(options.seeded);
    EXPECT_EQ(options.pattern, -1);
    EXPECT_FALSE(options.simulatedClock);
    EXPECT_FALSE(options.keepAwake);
    ASSERT_EQ(options.ignored.size(), 1u);
    EXPECT_NE(options.ignored[0].find(GetParam().named), std::string::npos) << options.ignored[0];
}

INSTANTIATE_TEST_SUITE_P(
    Queries, PageOptionsBad,
    testing::Values(BadQuery{"?seed=", "seed"}, BadQuery{"?seed=abc", "abc"},
                    BadQuery{"?seed=-1", "-1"}, BadQuery{"?seed=4294967296", "4294967296"},
                    BadQuery{"?seed=99999999999999999999999", "seed"}, BadQuery{"?seed=1.5", "1.5"},
                    BadQuery{"?seed=+3", "seed"}, BadQuery{"?pattern=46", "46"},
                    BadQuery{"?pattern=-1", "pattern"}, BadQuery{"?pattern=1e1", "1e1"},
                    BadQuery{"?pattern", "pattern"}, BadQuery{"?clock=fast", "fast"},
                    BadQuery{"?clock=Simulated", "clock"}, BadQuery{"?awake=yes", "yes"},
                    BadQuery{"?awake", "awake"}, BadQuery{"?colour=red", "colour"},
                    BadQuery{"?%zz=1", "%zz"}, BadQuery{"?=5", "\"\""},
                    BadQuery{"?seed%00=1", "seed?"}));

TEST(PageOptions, AGoodParameterSurvivesABadOne) {
    const PageOptions options = ParsePageOptions("?pattern=x&seed=7&speed=9", PageBuild::Shipped);
    EXPECT_TRUE(options.seeded);
    EXPECT_EQ(options.seed, 7u);
    EXPECT_EQ(options.pattern, -1);
    EXPECT_EQ(options.ignored.size(), 2u);
}

TEST(PageOptions, ALongValueIsCutShortInItsLine) {
    const PageOptions options =
        ParsePageOptions("?pattern=" + std::string(5000, '9'), PageBuild::Shipped);
    ASSERT_EQ(options.ignored.size(), 1u);
    EXPECT_LT(options.ignored[0].size(), 200u);
}

struct ManyBad {
    int count;          // bad parameters in the query
    std::size_t lines;  // lines about them
    const char* last;   // what the last line says
};

// However many parameters are left out, a few short lines say so, the last
// counting those not named; good parameters among them are still taken.
TEST(PageOptions, ManyBadParametersMakeAFewLines) {
    for (const ManyBad& many :
         {ManyBad{3, 3, "x2"}, ManyBad{4, 4, "1 more parameter"},
          ManyBad{5, 4, "2 more parameters"}, ManyBad{20000, 4, "19997 more parameters"}}) {
        std::string query = "?seed=9";
        for (int i = 0; i < many.count; ++i) {
            query += "&x" + std::to_string(i) + "=" + std::string(100, 'v');
        }
        const PageOptions options = ParsePageOptions(query, PageBuild::Shipped);
        EXPECT_TRUE(options.seeded) << many.count;
        ASSERT_EQ(options.ignored.size(), many.lines) << many.count;
        ASSERT_LE(options.ignored.size(), kMostIgnoredLines);
        for (const std::string& line : options.ignored) EXPECT_LT(line.size(), 120u) << line;
        EXPECT_NE(options.ignored.back().find(many.last), std::string::npos)
            << many.count << ": " << options.ignored.back();
    }
}

}  // namespace
