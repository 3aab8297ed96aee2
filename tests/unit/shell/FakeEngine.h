// A stand-in for the engine under the shell's tests: it counts what the shell
// asks of it and answers as the test says.
#pragma once

#include <functional>

#include "engine/Glimmora.h"

struct FakeEngine {
    int initResult = 1;
    int stepResult = 1;
    // Runs inside ProForTime, as a report box's modal loop would.
    std::function<void()> duringStep;

    int initCalls = 0;
    HWND initWindow = nullptr;
    int initWidth = 0;
    int initHeight = 0;
    int stepCalls = 0;
    DWORD lastBudget = 0;
    int releaseCalls = 0;
};

extern FakeEngine fakeEngine;
