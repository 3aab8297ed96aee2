// The real saver engine running on the headless back-end with a driven
// clock: the same pictures and colours on every machine.
//
// Ticks come every 30 ms of simulated time, and rendering is charged a fixed
// cost per row (the clock moves on at every read the renderer makes, once a
// row), so a picture builds up over a few ticks whatever the machine's speed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/glimmora-render/Colouring.h"
#include "tools/glimmora-render/Field.h"

class Glimmora;

class EngineRun {
public:
    static constexpr uint32_t kTickMilliseconds = 30;
    static constexpr uint32_t kRowCostMilliseconds = 1;  // 29 rows a tick: 17 ticks a picture

    // Starts a run: the engine is built as at program start and Init sees the
    // clock at `seed`, which seeds its random numbers.
    explicit EngineRun(uint32_t seed);
    ~EngineRun();
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    // False (with a reason) when the engine could not start or a tick failed.
    bool Ok(std::string* error) const;

    // One timer tick. Returns false when the engine reported a failure.
    bool Tick();
    int TicksDone() const { return ticks_; }

    // What the screen shows now: the visible page and its palette.
    Palette ShownPalette() const;
    void ShownField(IndexField& field) const;

private:
    std::unique_ptr<Glimmora> engine_;
    uint32_t start_ = 0;
    int ticks_ = 0;
    std::string error_;
};

// The engine's palette after `ticks` ticks of a run seeded with `seed`; false
// with a reason when the run failed.
bool EnginePaletteAt(uint32_t seed, int ticks, Palette* palette, std::string* error);
