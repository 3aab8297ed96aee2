// The guard around the dispatch: a fatal signal ends the process with one
// line and a non-zero status; without one the body's result comes back.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/ExceptionGuard.h"

namespace {

int Answer(const char* text) {
    return text[0] == 'x' ? 42 : 7;
}

int Crash(const char* text) {
    std::raise(text[0] == 's' ? SIGSEGV : SIGFPE);
    return 0;
}

TEST(ExceptionGuard, HandsBackTheResult) {
    EXPECT_EQ(RunGuarded(Answer, "x"), 42);
    EXPECT_EQ(RunGuarded(Answer, "y"), 7);
}

TEST(ExceptionGuardDeathTest, AFatalSignalEndsTheProcessWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunGuarded(Crash, "s"), ::testing::ExitedWithCode(FaultExitCode),
                "^glimmora: ended by SIGSEGV\n$");
    EXPECT_EXIT(RunGuarded(Crash, "f"), ::testing::ExitedWithCode(FaultExitCode),
                "^glimmora: ended by SIGFPE\n$");
}

}  // namespace
