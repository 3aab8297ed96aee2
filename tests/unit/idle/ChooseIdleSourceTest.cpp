/*
 * Gives ChooseIdleSource short lists of fake openers and checks which source comes back, how many
 * openers ran and what was noted about those that gave none. The openers share one counter, so the
 * test that reads it sets it to zero first. The last test opens nothing: it only compares the
 * function pointers in the default order.
 */
#include "desktop/idle/ChooseIdleSource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace glimmora::idle {
namespace {

struct FakeSource : IdleSource {
    explicit FakeSource(const char* name) : name_(name) {}
    const char* Name() const override { return name_; }
    // Only the pointer is kept, so the name must outlive the source; the string literals passed
    // here do.
    const char* name_;
};

int opened = 0;

std::unique_ptr<IdleSource> Refuses(const IdleSourceContext&, std::string& whyNot) {
    ++opened;
    whyNot = "not on this desktop";
    return nullptr;
}
// Leaves whyNot untouched, so the "not available" expected for "x" has to come from the chooser.
std::unique_ptr<IdleSource> RefusesSilently(const IdleSourceContext&, std::string&) {
    ++opened;
    return nullptr;
}
std::unique_ptr<IdleSource> OpensA(const IdleSourceContext&, std::string&) {
    ++opened;
    return std::make_unique<FakeSource>("a");
}
std::unique_ptr<IdleSource> OpensB(const IdleSourceContext&, std::string&) {
    ++opened;
    return std::make_unique<FakeSource>("b");
}

const IdleSourceContext kContext{nullptr, nullptr, 3000, nullptr};

TEST(ChooseIdleSource, TakesTheFirstThatOpensAndTriesNoFurther) {
    opened = 0;
    std::vector<std::string> refusals;
    auto source =
        ChooseIdleSource(kContext, {{"w", Refuses}, {"a", OpensA}, {"b", OpensB}}, refusals);
    ASSERT_TRUE(source);
    EXPECT_STREQ(source->Name(), "a");
    // Refuses and OpensA ran; 3 would mean OpensB was tried after a source had been found.
    EXPECT_EQ(opened, 2);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], "w: not on this desktop");
}

TEST(ChooseIdleSource, WithNoneSaysWhyForEachOnOneLine) {
    std::vector<std::string> refusals;
    auto source = ChooseIdleSource(kContext, {{"w", Refuses}, {"x", RefusesSilently}}, refusals);
    EXPECT_FALSE(source);
    const std::string line = NoIdleSourceLine(refusals);
    EXPECT_EQ(line, "no usable idle source: w: not on this desktop; x: not available");
}

TEST(ChooseIdleSource, TheOrderIsWaylandThenGnomeThenX11) {
    const auto& order = DefaultIdleSourceOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].open, &OpenExtIdleNotifier);
    EXPECT_EQ(order[1].open, &OpenKdeIdle);
    EXPECT_EQ(order[2].open, &OpenMutterIdleMonitor);
    EXPECT_EQ(order[3].open, &OpenX11ScreenSaver);
}

}  // namespace
}  // namespace glimmora::idle
