// The engine's per-tick work on the headless back-end: composing and loading
// the palette, and a whole tick once the picture is complete (the steady
// state of the saver: palette animation only, nothing rendered).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Glimmora.h"
#include "palette/Random.h"
#include "platform/headless/Headless.h"

namespace headless = glimmora::headless;

namespace {

LRESULT CALLBACK PlainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// An engine bound to a headless window with its display taken.
std::unique_ptr<Glimmora> StartedEngine() {
    headless::Reset();
    headless::SetRecording(false);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainWndProc;
    wc.lpszClassName = "EngineBench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "EngineBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 640,
                                  480, nullptr, nullptr, nullptr, nullptr);
    glimmora::SeedRandom(1);
    auto engine = std::make_unique<Glimmora>();
    headless::SetNow(1);
    if (engine->Init(window, 640, 480) == 0) return nullptr;
    return engine;
}

void BM_UpdatePalette(benchmark::State& state) {
    auto engine = StartedEngine();
    if (!engine) {
        state.SkipWithError("Init failed");
        return;
    }
    engine->fadeLevel = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine->UpdatePalette());
    }
    engine->ReleaseObjects();
}
BENCHMARK(BM_UpdatePalette);

void BM_TickWithCompletePicture(benchmark::State& state) {
    auto engine = StartedEngine();
    if (!engine) {
        state.SkipWithError("Init failed");
        return;
    }
    // Finish the first and second pictures, then hold the steady state:
    // palette animation with nothing left to render and no change due.
    while (engine->drawToBack == 0 || engine->imageDone == 0) engine->ProForTime(100000);
    for (auto _ : state) {
        engine->changeCountdown = 1000;
        benchmark::DoNotOptimize(engine->ProForTime(29));
    }
    engine->ReleaseObjects();
}
BENCHMARK(BM_TickWithCompletePicture);

}  // namespace

BENCHMARK_MAIN();
