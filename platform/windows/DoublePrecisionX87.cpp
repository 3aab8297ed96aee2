// The pictures are defined in IEEE double precision. On i686 the compiler
// does floating point on the x87 unit, and the runtime starts that unit with
// 64-bit mantissas, so intermediate results would keep more bits than a double
// and a few pixels could land one palette index away. Rounding every x87
// result to 53 bits makes the arithmetic that of doubles again. It is set by
// the first static constructor, before any other constructor or the entry
// computes anything. The 64-bit build works in SSE2, where this does not apply.
#if defined(__i386__)
#include <float.h>

namespace {

struct DoublePrecision {
    DoublePrecision() { _controlfp(_PC_53, _MCW_PC); }
};

DoublePrecision doublePrecision __attribute__((init_priority(101)));

}  // namespace
#endif
