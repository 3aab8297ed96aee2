#include "desktop/idle/LogText.h"

#include <gtest/gtest.h>

#include <string>

namespace glimmora::idle {
namespace {

struct LineCase {
    const char* name;
    std::string text;
    std::size_t most;
    std::string line;
};

class LogLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(LogLine, IsOneSafeBoundedLine) {
    const LineCase& c = GetParam();
    EXPECT_EQ(OnOneLogLine(c.text, c.most), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LogLine,
    ::testing::Values(
        LineCase{"plain", "player: a film", 100, "player: a film"},
        // A line feed would forge a whole line of the daemon's own.
        LineCase{"newline", "x\nglimmora-idle: started", 100, "x\\x0aglimmora-idle: started"},
        LineCase{"terminal", "\x1b[2J\a\r\x7f", 100, "\\x1b[2J\\x07\\x0d\\x7f"},
        // Otherwise a caller's "\x0a" would read as an escape of ours.
        LineCase{"backslash", "a\\x0a", 100, "a\\x5cx0a"},
        LineCase{"c1 control", "a\xc2\x9b" "1m", 100, "a\\xc2\\x9b1m"},
        LineCase{"utf-8 kept", "Fr\xc3\xa9" "d\xc3\xa9ric \xe2\x9c\x93", 100,
                 "Fr\xc3\xa9" "d\xc3\xa9ric \xe2\x9c\x93"},
        LineCase{"not utf-8", "a\xff\xc3(\xed\xa0\x80", 100,
                 "a\\xff\\xc3(\\xed\\xa0\\x80"},
        LineCase{"cut", std::string(50, 'r'), 10, "rrrrrrrrrr..."},
        // Never in the middle of a character or of an escape.
        LineCase{"cut before a character", "abcd\xc3\xa9", 5, "abcd..."},
        LineCase{"cut before an escape", "ab\n", 4, "ab..."},
        LineCase{"nul", std::string("a\0b", 3), 100, "a\\x00b"}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(LogLineLength, AHugeTextWritesABoundedLine) {
    const std::string reason(60 * 1000 * 1000, '\n');
    EXPECT_LE(OnOneLogLine(reason).size(), kLongestLogLine + 3);
}

TEST(CutOnCharacter, NeverSplitsACharacter) {
    EXPECT_EQ(CutOnCharacter("abc\xe2\x9c\x93", 5), "abc");
    EXPECT_EQ(CutOnCharacter("abc\xe2\x9c\x93", 6), "abc\xe2\x9c\x93");
    EXPECT_EQ(CutOnCharacter("ab\xff\xff", 3), "ab\xff");  // stray bytes are one each
    EXPECT_EQ(CutOnCharacter("", 3), "");
}

}  // namespace
}  // namespace glimmora::idle
