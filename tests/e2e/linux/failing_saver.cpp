// glimmora as installed, except that the engine's wait for the vertical
// blank fails on every tick from the FROM-th on: a display fault that lasts,
// on a real X server. Run as `failing_saver FROM /s`.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/CallTrace.h"
#include "platform/core/ProgramArguments.h"
#include "platform/platform.h"
#include "shell/Shell.h"

namespace {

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
    char* end = nullptr;
    const long from = argc >= 2 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc < 2 || from < 1 || *end != '\0') {
        std::fprintf(stderr, "usage: %s FROM /s\n", argv[0]);
        return 2;
    }
    static FailFrom observer(from);
    glimmora::platform::SetCallObserver(&observer);
    // The saver sees its name and the rest, as if started as itself.
    std::vector<const char*> arguments{argv[0]};
    for (int i = 2; i < argc; ++i) arguments.push_back(argv[i]);
    glimmora::platform::SetProgramArguments(static_cast<int>(arguments.size()), arguments.data());
    return WinMain(GetModuleHandleA(nullptr), nullptr, SkipProgramName(GetCommandLineA()),
                   SW_SHOWDEFAULT);
}
