// A fresh engine on the headless back-end, bound to a real (headless) window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Glimmora.h"
#include "palette/Random.h"
#include "patterns/Patterns.h"
#include "platform/headless/Headless.h"

namespace engine_test {

namespace headless = glimmora::headless;
using glimmora::platform::PageView;

// Window messages get the default handling, so the window adds no behaviour of its own to a test.
inline LRESULT CALLBACK PlainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class EngineTest : public ::testing::Test {
protected:
    // The random state is seeded before the engine is built because the constructor draws the band
    // colours from it. The last step drops the calls made here, so a test starts with an empty
    // record.
    void SetUp() override {
        headless::Reset();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainWndProc;
        wc.lpszClassName = "EngineTestClass";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "EngineTestClass", "Engine test", WS_POPUP | WS_VISIBLE, 0,
                                 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        glimmora::SeedRandom(1);
        engine = std::make_unique<Glimmora>();
        headless::ClearCalls();
    }

    // The engine is null when SetUp stopped at the window check. Objects are released before the
    // reset, while the back-end they belong to is still in place.
    void TearDown() override {
        if (engine) engine->ReleaseObjects();
        headless::Reset();
    }

    // Init at the clock value `now`, which becomes the random seed.
    int InitAt(DWORD now) {
        // The clock must be set first, because Init reads it for the seed.
        headless::SetNow(now);
        return engine->Init(window, 640, 480);
    }

    int CountCalls(const std::string& name) {
        return static_cast<int>(headless::CallsNamed(name).size());
    }

    HWND window = nullptr;
    std::unique_ptr<Glimmora> engine;
};

}  // namespace engine_test
