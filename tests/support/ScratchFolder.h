// A test fixture with a folder of its own under /tmp, private (0700, as
// mkdtemp makes it), removed with all it holds at the end of the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

namespace glimmora::test {

class ScratchFolder : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/glimmora-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string folder_;
};

}  // namespace glimmora::test
