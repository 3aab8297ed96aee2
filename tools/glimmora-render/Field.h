// The index field of one pattern: what the saver's renderer stores in its
// 8-bit page, the low byte of EvaluatePattern for every pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kFieldWidth = 640;
constexpr int kFieldHeight = 480;

struct IndexField {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;  // rows from the top, width bytes each

    uint8_t At(int x, int y) const { return index[static_cast<size_t>(y) * width + x]; }
};

// Sets the 640 x 480 field geometry the saver uses. Call once before rendering.
void UseSaverFieldGeometry();

// Renders the whole field of a pattern (0..45) under the current geometry.
IndexField RenderPatternField(int pattern);

// The same into an existing field (no allocation once sized): for timing.
void RenderPatternFieldInto(int pattern, IndexField& field);
