// Every shell test starts from a fresh headless platform, a fresh shell state
// and a fresh stand-in engine.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "shell/Shell.h"
#include "tests/support/SaverProcess.h"
#include "tests/unit/shell/FakeEngine.h"

namespace hl = glimmora::headless;

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hl::Reset();
        saver_test::ResetShellState();
        fakeEngine = FakeEngine();
    }

    // The saver window made as RunSaver makes it, without its message loop.
    static HWND CreateSaverWindow(int width, int height, HWND parent = nullptr) {
        return parent ? saver_test::OpenPreviewWindow(parent, width, height)
                      : saver_test::OpenFullScreenWindow(width, height);
    }

    static std::string Hex(const void* pointer) {
        return glimmora::platform::FormatPointer(pointer);
    }

    // The close requests posted to a window so far.
    static int ClosesPosted(HWND window) {
        int count = 0;
        for (const auto& call : hl::CallsNamed("PostMessageA")) {
            if (call.args[0] == Hex(window) && call.args[1] == std::to_string(WM_CLOSE)) ++count;
        }
        return count;
    }

    static int Count(const std::string& name) {
        return static_cast<int>(hl::CallsNamed(name).size());
    }
};
