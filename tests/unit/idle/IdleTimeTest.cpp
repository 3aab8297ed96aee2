/*
 * Checks the three text helpers behind the idle time: parsing to milliseconds, quoting a value for
 * an error line and formatting milliseconds back to text. Parsing and quoting are tied together,
 * since a refused value must appear in the error just as QuoteOnOneLine writes it. A refusal must
 * also leave the caller's number as it was.
 */
#include "desktop/idle/IdleTime.h"

#include <gtest/gtest.h>

#include <string>

namespace glimmora::idle {
namespace {

struct TimeCase {
    const char* text;
    bool ok;
    unsigned ms;
};

TEST(IdleTime, ReadsSecondsMinutesHoursAndRefusesTheRest) {
    // The ceiling is one day in every unit: 86400, 1440m and 24h pass, one more of each is
    // refused. The huge values guard against overflow: 71583m is 4294980000 ms, which cut to 32
    // bits would be 12704 and look like a valid short time.
    const TimeCase cases[] = {
        {"300", true, 300000},     {"90s", true, 90000},     {"5m", true, 300000},
        {"1h", true, 3600000},     {"1", true, 1000},        {"1s", true, 1000},
        {"0003", true, 3000},      {"24h", true, 86400000},  {"1440m", true, 86400000},
        {"86400", true, 86400000}, {"86401", false, 0},      {"25h", false, 0},
        {"1441m", false, 0},       {"0", false, 0},          {"0s", false, 0},
        {"0h", false, 0},          {"", false, 0},           {"s", false, 0},
        {"m5", false, 0},          {"-5", false, 0},         {"+5", false, 0},
        {" 5", false, 0},          {"5 ", false, 0},         {"5x", false, 0},
        {"5ms", false, 0},         {"5M", false, 0},         {"1.5m", false, 0},
        {"5mm", false, 0},         {"4294967296", false, 0}, {"99999999999999999999999", false, 0},
        {"4294967", false, 0},     {"71583m", false, 0},     {"1193h", false, 0},
    };
    for (const TimeCase& c : cases) {
        // Accepted times are multiples of 1000, so a 7 left at the end proves that nothing was
        // written.
        unsigned ms = 7;
        std::string error;
        EXPECT_EQ(ParseIdleTime(c.text, ms, error), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(ms, c.ms) << "'" << c.text << "'";
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_EQ(ms, 7u) << "'" << c.text << "' changed the value";
            // One line that names the value.
            EXPECT_NE(error.find(std::string("'") + c.text + "'"), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

TEST(IdleTime, NullIsRefused) {
    unsigned ms = 7;
    std::string error;
    EXPECT_FALSE(ParseIdleTime(nullptr, ms, error));
    EXPECT_FALSE(error.empty());
}

TEST(IdleTime, ErrorsStayOnOneLineWhateverTheValue) {
    const struct {
        const char* text;
        // The backslash is escaped too, so a typed "\x0a" cannot be mistaken for an escaped line
        // break. The last value has 41 characters: 40 are kept and dots mark the cut.
        const char* quoted;
    } cases[] = {
        {"5\nm", "'5\\x0am'"},
        {"\x1b[2J", "'\\x1b[2J'"},
        {"a\\b", "'a\\x5cb'"},
        {"\xc3\xa9", "'\\xc3\\xa9'"},
        {"1234567890123456789012345678901234567890x",
         "'1234567890123456789012345678901234567890...'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteOnOneLine(c.text), c.quoted);
        unsigned ms = 0;
        std::string error;
        EXPECT_FALSE(ParseIdleTime(c.text, ms, error));
        EXPECT_NE(error.find(c.quoted), std::string::npos) << error;
    }
}

TEST(IdleTime, FormatsInTheLargestWholeUnit) {
    // A unit is used only if it divides the time evenly: 5400000 ms is one and a half hours, so it
    // reads 90m.
    const struct {
        unsigned ms;
        const char* text;
    } cases[] = {{300000, "5m"},   {90000, "90s"}, {3600000, "1h"},
                 {5400000, "90m"}, {3000, "3s"},   {61000, "61s"}};
    for (const auto& c : cases) EXPECT_EQ(FormatIdleTime(c.ms), c.text);
}

}  // namespace
}  // namespace glimmora::idle
