// Every shell test starts from a fresh headless platform, a fresh shell state
// and a fresh stand-in engine.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "shell/Shell.h"
#include "tests/unit/shell/FakeEngine.h"

namespace hl = glimmora::headless;

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hl::Reset();
        childPreview = 0;
        textOnly = 1;
        messageCount = 0;
        lastMousePos = 0;
        timerId = 0;
        previewFont = nullptr;
        tickInProgress = 0;
        appInstance = GetModuleHandleA(nullptr);
        fakeEngine = FakeEngine();
    }

    // The saver window made as RunSaver makes it, without its message loop.
    static HWND CreateSaverWindow(int width, int height, HWND parent = nullptr) {
        WNDCLASSA saverClass = {};
        saverClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
        saverClass.lpfnWndProc = SaverWndProc;
        saverClass.hInstance = appInstance;
        saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        saverClass.lpszClassName = SaverClassName;
        RegisterClassA(&saverClass);
        if (parent != nullptr) childPreview = 1;
        DWORD style = parent ? WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN
                             : WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        return CreateWindowExA(parent ? 0 : WS_EX_TOPMOST, SaverClassName,
                               parent ? PreviewTitle : FullScreenTitle, style, 0, 0, width, height,
                               parent, nullptr, appInstance, nullptr);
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
