/*
 * Runs the engine tick by tick on a simulated clock and copies out what it shows. The constructor
 * prepares window, engine and clock; Tick then advances them, and ShownPalette and ShownField read
 * the visible page. The first failure is kept in error_, after which Tick does nothing and Ok
 * gives the reason. The headless back-end is shared state that the constructor and destructor both
 * reset, so two runs must not overlap.
 */
#include "tools/glimmora-render/EngineRun.h"

#include "engine/Glimmora.h"
#include "palette/Random.h"
#include "platform/headless/Headless.h"

namespace headless = glimmora::headless;

namespace {

constexpr char kClassName[] = "GlimmoraRenderWindow";

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

EngineRun::EngineRun(uint32_t seed) {
    headless::Reset();
    headless::SetRecording(false);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, kClassName, "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 640,
                                  480, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        error_ = "cannot create the headless window";
        return;
    }

    // As at program start: the bands draw their colours from the unseeded
    // generator, then Init seeds it from the clock.
    glimmora::SeedRandom(1);
    engine_ = std::make_unique<Glimmora>();
    start_ = seed;
    headless::SetNow(seed);
    if (engine_->Init(window, kFieldWidth, kFieldHeight) == 0) {
        error_ = "the engine could not take the display";
        return;
    }
    // Switched on only after Init, so that clock reads during start-up see exactly `seed`.
    headless::SetAutoAdvance(kRowCostMilliseconds);
}

EngineRun::~EngineRun() {
    // The engine lets go of its objects before the back-end is reset. There is no engine when the
    // window could not be created.
    if (engine_) engine_->ReleaseObjects();
    headless::Reset();
}

bool EngineRun::Ok(std::string* error) const {
    if (error_.empty()) return true;
    if (error) *error = error_;
    return false;
}

bool EngineRun::Tick() {
    if (!error_.empty()) return false;
    ++ticks_;
    // Computed from the start, not from the current reading, so the time charged for rows does not
    // add up across ticks: with seed 1, tick 3 is at 91. Unsigned arithmetic wraps for seeds near
    // the top of the range.
    headless::SetNow(start_ + static_cast<uint32_t>(ticks_) * kTickMilliseconds);
    if (engine_->ProForTime(kTickMilliseconds - 1) == 0) {
        error_ = "tick " + std::to_string(ticks_) + " failed: " +
                 (headless::MessageBoxes().empty() ? std::string("no report")
                                                   : headless::MessageBoxes().back().text);
        return false;
    }
    return true;
}

Palette EngineRun::ShownPalette() const {
    Palette palette{};
    const PALETTEENTRY* shown = headless::ShownPalette();
    // With no palette on screen the result is all black.
    if (shown == nullptr) return palette;
    for (int i = 0; i < 256; ++i) palette[i] = {shown[i].peRed, shown[i].peGreen, shown[i].peBlue};
    return palette;
}

void EngineRun::ShownField(IndexField& field) const {
    const glimmora::platform::PageView page = headless::ShownPage();
    field.width = kFieldWidth;
    field.height = kFieldHeight;
    // Clears what a reused field held; pixels the page does not cover stay 0.
    field.index.assign(static_cast<size_t>(kFieldWidth) * kFieldHeight, 0);
    if (page.pixels == nullptr) return;
    for (int y = 0; y < kFieldHeight && y < page.height; ++y) {
        // Rows lie pitch bytes apart in the page, which can differ from its width.
        const BYTE* row = page.pixels + static_cast<long>(y) * page.pitch;
        for (int x = 0; x < kFieldWidth && x < page.width; ++x) {
            field.index[static_cast<size_t>(y) * kFieldWidth + x] = row[x];
        }
    }
}

bool EnginePaletteAt(uint32_t seed, int ticks, Palette* palette, std::string* error) {
    EngineRun run(seed);
    // Stops at the first failed tick; zero ticks give the palette left by Init.
    for (int i = 0; i < ticks && run.Ok(nullptr); ++i) run.Tick();
    if (!run.Ok(error)) return false;
    *palette = run.ShownPalette();
    return true;
}
