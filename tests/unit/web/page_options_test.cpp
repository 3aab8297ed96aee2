// The page's address: ?seed, ?pattern and ?clock taken when they fit, and
// everything else left out with a line that names it.
#include <gtest/gtest.h>

#include <ostream>

#include "web/PageOptions.h"

namespace {

using glimmora::web::PageOptions;
using glimmora::web::ParsePageOptions;

TEST(PageOptions, NoQueryIsTheUsualPage) {
    for (const char* query : {"", "?", "?&&"}) {
        const PageOptions options = ParsePageOptions(query);
        EXPECT_FALSE(options.seeded) << query;
        EXPECT_EQ(options.pattern, -1) << query;
        EXPECT_FALSE(options.simulatedClock) << query;
        EXPECT_TRUE(options.ignored.empty()) << query;
    }
}

TEST(PageOptions, TakesEveryKnownParameter) {
    const PageOptions options = ParsePageOptions("?seed=4294967295&pattern=45&clock=simulated");
    EXPECT_TRUE(options.seeded);
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.pattern, 45);
    EXPECT_TRUE(options.simulatedClock);
    EXPECT_TRUE(options.ignored.empty());

    const PageOptions plain = ParsePageOptions("seed=0&pattern=0&clock=real");
    EXPECT_TRUE(plain.seeded);
    EXPECT_EQ(plain.seed, 0u);
    EXPECT_EQ(plain.pattern, 0);
    EXPECT_FALSE(plain.simulatedClock);
}

TEST(PageOptions, DecodesTheAddressesEncoding) {
    const PageOptions options = ParsePageOptions("?%73eed=%31%32&pattern=%37");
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
    const PageOptions options = ParsePageOptions(GetParam().query);
    EXPECT_FALSE(options.seeded);
    EXPECT_EQ(options.pattern, -1);
    EXPECT_FALSE(options.simulatedClock);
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
                    BadQuery{"?clock=Simulated", "clock"}, BadQuery{"?colour=red", "colour"},
                    BadQuery{"?%zz=1", "%zz"}, BadQuery{"?=5", "\"\""},
                    BadQuery{"?seed%00=1", "seed?"}));

TEST(PageOptions, AGoodParameterSurvivesABadOne) {
    const PageOptions options = ParsePageOptions("?pattern=x&seed=7&speed=9");
    EXPECT_TRUE(options.seeded);
    EXPECT_EQ(options.seed, 7u);
    EXPECT_EQ(options.pattern, -1);
    EXPECT_EQ(options.ignored.size(), 2u);
}

TEST(PageOptions, ALongValueIsCutShortInItsLine) {
    const PageOptions options = ParsePageOptions("?pattern=" + std::string(5000, '9'));
    ASSERT_EQ(options.ignored.size(), 1u);
    EXPECT_LT(options.ignored[0].size(), 200u);
}

}  // namespace
