/*
 * Defines the engine's members for the shell tests without any drawing: calls are noted in the
 * shared fakeEngine, and Init and ProForTime return the results a test has set there.
 */
#include "tests/unit/shell/FakeEngine.h"

FakeEngine fakeEngine;
Glimmora theSaver;

Glimmora::Glimmora() = default;
Glimmora::~Glimmora() = default;

int Glimmora::Init(HWND window, int fieldWidth, int fieldHeight) {
    ++fakeEngine.initCalls;
    fakeEngine.initWindow = window;
    fakeEngine.initWidth = fieldWidth;
    fakeEngine.initHeight = fieldHeight;
    return fakeEngine.initResult;
}

int Glimmora::ProForTime(DWORD budget) {
    ++fakeEngine.stepCalls;
    fakeEngine.lastBudget = budget;
    // Runs before stepResult is read, so the hook can still change this step's answer.
    if (fakeEngine.duringStep) fakeEngine.duringStep();
    return fakeEngine.stepResult;
}

void Glimmora::ReleaseObjects() {
    ++fakeEngine.releaseCalls;
}
