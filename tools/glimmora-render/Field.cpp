/*
 * Evaluates a pattern at every pixel and keeps the low byte of each result. Size comes from the
 * current geometry, so that must be set before rendering.
 */
#include "tools/glimmora-render/Field.h"

#include "patterns/Patterns.h"

void UseSaverFieldGeometry() {
    SetFieldGeometry(kFieldWidth, kFieldHeight);
}

void RenderPatternFieldInto(int pattern, IndexField& field) {
    const FieldGeometry& g = CurrentFieldGeometry();
    field.width = g.FieldW;
    field.height = g.FieldH;
    field.index.resize(static_cast<size_t>(field.width) * field.height);
    uint8_t* out = field.index.data();
    // Going row by row matches the layout At reads; EvaluatePattern takes y before x.
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) {
            *out++ = static_cast<uint8_t>(EvaluatePattern(pattern, y, x) & 0xFF);
        }
    }
}

IndexField RenderPatternField(int pattern) {
    IndexField field;
    RenderPatternFieldInto(pattern, field);
    return field;
}
