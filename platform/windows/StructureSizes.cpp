// The display structures the engine hands to DirectDraw must have the size
// the system expects on each Windows target: their dwSize member says so.
#include "platform/platform.h"

#ifdef _WIN32
static_assert(sizeof(void*) != 4 || sizeof(DDSURFACEDESC) == 108,
              "DDSURFACEDESC is 108 bytes on 32-bit Windows");
static_assert(sizeof(void*) != 8 || sizeof(DDSURFACEDESC) == 120,
              "DDSURFACEDESC is 120 bytes on 64-bit Windows");
static_assert(sizeof(DDSCAPS) == 4, "DDSCAPS is one DWORD");
static_assert(sizeof(PALETTEENTRY) == 4, "PALETTEENTRY is four bytes");
#endif
