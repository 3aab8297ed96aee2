// Which keys a keyboard lists on entering our covers end the saver: only
// those held when it started are not presses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wayland/HeldKeys.h"

namespace {

using glimmora::wayland::HeldKeys;
using Keys = std::vector<std::uint32_t>;

// One event of a keyboard: entering with the keys listed, a key going down
// or up, or leaving.
struct Step {
    enum Kind { Enter, Down, Up, Leave } kind;
    Keys keys;  // Enter: the list; Down, Up: the one key
};

Step Enters(Keys keys) {
    return {Step::Enter, std::move(keys)};
}
Step Down(std::uint32_t key) {
    return {Step::Down, {key}};
}
Step Up(std::uint32_t key) {
    return {Step::Up, {key}};
}
const Step kLeaves{Step::Leave, {}};

constexpr std::uint32_t kReturn = 28, kEscape = 1, kA = 30, kShift = 42;

struct Case {
    const char* label;
    bool fromTheStart;  // the keyboard was there when the saver started
    std::vector<Step> steps;
    Keys presses;  // what ends the saver, in order
};

const Case kCases[] = {
    {"HeldAtTheStartAndReleased", true, {Enters({kReturn}), Up(kReturn)}, {}},
    {"HeldAtTheStartThenPressedAgain",
     true,
     {Enters({kReturn}), Up(kReturn), Down(kReturn)},
     {kReturn}},
    {"PressedWhileRunning", true, {Enters({}), Down(kA), Up(kA)}, {kA}},
    // A keyboard that appears while the saver runs (plugged in, woken, a
    // virtual one) enters with its key already down.
    {"NewKeyboardEntersWithAKeyDown", false, {Enters({kEscape}), Up(kEscape)}, {kEscape}},
    {"NewKeyboardEntersWithNothing", false, {Enters({}), Down(kA)}, {kA}},
    // Focus moving to another of our covers.
    {"FocusMovesHoldingAKeyPressedWhileRunning",
     true,
     {Enters({}), kLeaves, Enters({kA}), Up(kA)},
     {kA}},
    {"FocusMovesStillHoldingTheKeyFromBefore",
     true,
     {Enters({kReturn}), kLeaves, Enters({kReturn}), Up(kReturn)},
     {}},
    {"FocusMovesAfterTheKeyFromBeforeWasReleased",
     true,
     {Enters({kReturn}), Up(kReturn), kLeaves, Enters({kReturn})},
     {kReturn}},
    {"FocusMovesWithANewKeyBesideTheOldOne",
     true,
     {Enters({kShift, kReturn}), kLeaves, Enters({kReturn, kA, kShift})},
     {kA}},
    // Only the first entry of a keyboard from the start speaks of the start.
    {"LaterEntryAfterAnEmptyFirst", true, {Enters({}), kLeaves, Enters({kReturn})}, {kReturn}},
};

class HeldKeysRule : public ::testing::TestWithParam<Case> {};

TEST_P(HeldKeysRule, OnlyKeysHeldAtTheStartAreNotPresses) {
    const Case& c = GetParam();
    HeldKeys held(c.fromTheStart);
    Keys presses;
    for (const Step& step : c.steps) {
        switch (step.kind) {
            case Step::Enter:
                for (std::uint32_t key : held.Enter(step.keys.data(), step.keys.size())) {
                    presses.push_back(key);
                }
                break;
            case Step::Down:
            case Step::Up:
                if (held.Key(step.keys[0], step.kind == Step::Down))
                    presses.push_back(step.keys[0]);
                break;
            case Step::Leave:
                held.Leave();
                break;
        }
    }
    EXPECT_EQ(presses, c.presses);
}

INSTANTIATE_TEST_SUITE_P(Sequences, HeldKeysRule, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.label);
                         });

TEST(HeldKeys, AnEmptyEntryListIsRead) {
    HeldKeys fresh(false);
    EXPECT_TRUE(fresh.Enter(nullptr, 0).empty());
}

}  // namespace
