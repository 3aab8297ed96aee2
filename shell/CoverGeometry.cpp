/*
 * Masks each coordinate to 16 bits, so (-1, 2) packs to 0x0002FFFF.
 */
#include "shell/CoverGeometry.h"

uint32_t PackedPosition(int x, int y) {
    return (static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16);
}
