// The field geometry: one process-wide record that every formula
// reads, written by SetFieldGeometry.
#pragma once

struct FieldGeometry {
    int FieldW;   // width in pixels, as passed
    int FieldH;   // height in pixels, as passed
    int CentreX;  // FieldW div 2
    int CentreY;  // FieldH div 2
    int UnitX;    // FieldW div 40
    int UnitY;    // FieldH div 40
    int UnitXSq;  // UnitX * UnitX
    int UnitYSq;  // UnitY * UnitY
};

// Sets all eight values from the width and the height (32-bit integer
// arithmetic, division truncating toward zero). Both must be at least 40
// before any pattern is evaluated. Until the first call every value is 0.
void SetFieldGeometry(int width, int height);

namespace glimmora_detail {
// The one instance; written only by SetFieldGeometry.
extern FieldGeometry theFieldGeometry;
}  // namespace glimmora_detail

// The process-wide geometry, read-only.
inline const FieldGeometry& CurrentFieldGeometry() {
    return glimmora_detail::theFieldGeometry;
}
