// glimmora as installed, except that the engine's wait for the vertical
// blank fails on every tick from the 60th on (about 2 s after the start): a
// display fault that lasts, on a real display server. Its command line is
// the saver's own (`failing_saver /s`).
#include "platform/core/CallTrace.h"
#include "platform/core/ProgramArguments.h"
#include "platform/platform.h"
#include "shell/Shell.h"

namespace {

constexpr long kFirstFailingTick = 60;

class FailFrom final : public glimmora::platform::CallObserver {
  public:
    explicit FailFrom(long from) : from_(from) {}
    bool Begin(const glimmora::platform::CallRecord& call, long long* result,
               std::size_t*) override {
        if (call.name != "IDirectDraw::WaitForVerticalBlank" || ++seen_ < from_) return false;
        *result = DDERR_SURFACELOST;
        return true;
    }
    void End(std::size_t, long long) override {}

  private:
    long from_;
    long seen_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    static FailFrom observer(kFirstFailingTick);
    glimmora::platform::SetCallObserver(&observer);
    glimmora::platform::SetProgramArguments(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, SkipProgramName(GetCommandLineA()),
                   SW_SHOWDEFAULT);
}
