/*
 * Derives the shared geometry from the field size.
 */
#include "patterns/FieldGeometry.h"

namespace glimmora_detail {
FieldGeometry theFieldGeometry = {0, 0, 0, 0, 0, 0, 0, 0};
}  // namespace glimmora_detail

void SetFieldGeometry(int width, int height) {
    FieldGeometry& g = glimmora_detail::theFieldGeometry;
    g.FieldW = width;
    g.CentreX = width / 2;
    g.FieldH = height;
    g.CentreY = height / 2;
    // 640 x 480 gives units 16 and 12; under 40 a unit is 0, and formulas divide by it.
    g.UnitX = width / 40;
    g.UnitY = height / 40;
    g.UnitXSq = g.UnitX * g.UnitX;
    g.UnitYSq = g.UnitY * g.UnitY;
}
