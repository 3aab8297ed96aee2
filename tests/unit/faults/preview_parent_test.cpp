// The preview's parent window goes away: while the preview runs, and in the
// moment the preview window is being made inside it. Either way the saver
// ends by itself, with nothing left open and nothing shown.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "engine/Glimmora.h"
#include "platform/core/CallTrace.h"
#include "platform/headless/Headless.h"
#include "shell/Shell.h"
#include "tests/support/SaverProcess.h"

namespace {

namespace hl = glimmora::headless;
namespace platform = glimmora::platform;

constexpr platform::NativeId kParent = 0x00700000;

// Takes the parent away when the program makes its n-th call of a name.
class ParentGoes final : public platform::CallObserver {
  public:
    ParentGoes(std::string call, int nth) : call_(std::move(call)), nth_(nth) {}
    bool Begin(const platform::CallRecord& call, long long*, size_t*) override {
        if (call.name == "TextOutA") ++textLines;
        if (call.name == call_ && ++seen_ == nth_) {
            hl::RemoveForeignWindow(reinterpret_cast<HWND>(kParent));
            gone = true;
        }
        return false;
    }
    void End(size_t, long long) override {}

    bool gone = false;
    int textLines = 0;

  private:
    std::string call_;
    int nth_;
    int seen_ = 0;
};

struct Moment {
    const char* label;
    const char* call;  // the parent goes when this call is made for the n-th time
    int nth;
    int exitCode;  // what RunSaver returns
    bool ticked;   // the preview drew its line before the end
};

const Moment kMoments[] = {
    {"WhileRunning", "TextOutA", 20, 0, true},
    {"WhileTheWindowIsMade", "CreateWindowExA", 1, -1, false},
};

class PreviewParentGoes : public ::testing::TestWithParam<Moment> {
  protected:
    void SetUp() override {
        hl::Reset();
        saver_test::ResetShellState();
        theSaver.~Glimmora();
        new (&theSaver) Glimmora();
    }
    void TearDown() override {
        platform::SetCallObserver(nullptr);
        hl::Reset();
    }
};

TEST_P(PreviewParentGoes, TheSaverEndsByItself) {
    const Moment& moment = GetParam();
    HWND parent = hl::AddForeignWindow(kParent, 152, 112);
    // Something to end the run if the parent's going were missed.
    hl::ScheduleInput(60000, hl::CloseRequest());

    ParentGoes observer(moment.call, moment.nth);
    platform::SetCallObserver(&observer);
    const int result = RunSaver(parent);
    platform::SetCallObserver(nullptr);

    EXPECT_TRUE(observer.gone);
    EXPECT_EQ(result, moment.exitCode);
    EXPECT_LT(hl::Now(), 60000u) << "the saver did not notice the parent going";
    EXPECT_TRUE(hl::OpenWindows().empty());
    EXPECT_TRUE(hl::MessageBoxes().empty());
    EXPECT_EQ(observer.textLines >= moment.nth, moment.ticked);
    EXPECT_EQ(theSaver.ddraw, nullptr);  // the preview never takes the display
}

INSTANTIATE_TEST_SUITE_P(Moments, PreviewParentGoes, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
