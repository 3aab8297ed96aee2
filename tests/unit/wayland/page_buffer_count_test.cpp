// The page's buffers never run out, whatever moments the outputs take
// pictures at. A small model of the compositor: each cover holds the last
// buffer it was given until it takes the next; a buffer is free when no cover
// holds it. Each tick the picture goes into a free buffer (the one already
// staged when no cover took it), and every cover whose frame has come takes
// it. Where no buffer is free nothing can ever change again: the picture
// stops on every output.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/wayland/PageBufferCount.h"

namespace {

using glimmora::wayland::PageBufferCount;

// A cover takes a picture every `period` ticks from `phase`, until `offAt`
// (the output switched off: it keeps its last buffer).
struct CoverTimes {
    int period;
    int phase;
    int offAt;
};

// The first tick at which no buffer was free, or -1 when there always was one.
int FirstTickWithoutBuffer(const std::vector<CoverTimes>& covers, int buffers, int ticks) {
    std::vector<int> holds(covers.size(), -1);
    int staged = -1;
    for (int tick = 0; tick < ticks; ++tick) {
        if (staged < 0) {
            for (int b = 0; b < buffers && staged < 0; ++b) {
                bool held = false;
                for (int h : holds) held = held || h == b;
                if (!held) staged = b;
            }
            if (staged < 0) return tick;
        }
        bool taken = false;
        for (std::size_t i = 0; i < covers.size(); ++i) {
            const CoverTimes& c = covers[i];
            if (tick < c.offAt && tick >= c.phase && (tick - c.phase) % c.period == 0) {
                holds[i] = staged;
                taken = true;
            }
        }
        if (taken) staged = -1;
    }
    return -1;
}

struct Schedule {
    const char* what;
    std::vector<CoverTimes> covers;
};

constexpr int kNever = 1 << 30;

const Schedule kSchedules[] = {
    {"one output", {{2, 0, kNever}}},
    {"two outputs in step", {{2, 0, kNever}, {2, 0, kNever}}},
    {"two outputs of other rates", {{2, 0, kNever}, {3, 1, kNever}}},
    {"three outputs, one switched off", {{1, 0, 7}, {2, 0, kNever}, {3, 0, kNever}}},
    {"three outputs of other rates", {{2, 0, kNever}, {3, 1, kNever}, {5, 2, kNever}}},
    {"four outputs, two switched off", {{1, 0, 5}, {2, 1, 9}, {3, 0, kNever}, {4, 1, kNever}}},
    {"six outputs drifting",
     {{2, 0, kNever},
      {3, 1, kNever},
      {5, 2, kNever},
      {7, 3, kNever},
      {11, 4, kNever},
      {13, 5, 40}}},
};

TEST(PageBufferCount, ABufferIsAlwaysFree) {
    for (const Schedule& schedule : kSchedules) {
        const int buffers = PageBufferCount(schedule.covers.size());
        EXPECT_EQ(FirstTickWithoutBuffer(schedule.covers, buffers, 2000), -1)
            << schedule.what << " with " << buffers << " buffers";
    }
}

// The model sees the fault it guards against: three outputs, one switched
// off while the other two take pictures at other moments, hold three
// buffers between them.
TEST(PageBufferCount, ThreeBuffersRunOutOnThreeDriftingOutputs) {
    const std::vector<CoverTimes> covers = {{1, 0, 7}, {2, 0, kNever}, {3, 0, kNever}};
    EXPECT_GE(FirstTickWithoutBuffer(covers, 3, 2000), 0);
    EXPECT_EQ(PageBufferCount(covers.size()), 4);
}

TEST(PageBufferCount, NeverFewerThanThree) {
    EXPECT_EQ(PageBufferCount(0), 3);
    EXPECT_EQ(PageBufferCount(1), 3);
    EXPECT_EQ(PageBufferCount(2), 3);
    EXPECT_EQ(PageBufferCount(5), 6);
}

}  // namespace
