// The saver's process state made new for each input: the headless platform,
// the shell's globals and the engine, as at program start.
#pragma once

#include <new>

#include "engine/Glimmora.h"
#include "palette/Random.h"
#include "platform/headless/Headless.h"
#include "shell/Shell.h"
#include "tests/support/SaverProcess.h"

inline void FreshSaverProcess() {
    theSaver.ReleaseObjects();
    glimmora::headless::Reset();
    saver_test::ResetShellState();
    glimmora::SeedRandom(1);
    theSaver.~Glimmora();
    new (&theSaver) Glimmora();
    // Rendering costs time: a clock read a row, so a slice is a row or two
    // and each input stays quick.
    glimmora::headless::SetAutoAdvance(20);
}
