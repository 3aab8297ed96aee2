// The row evaluator for every x86-64 processor (SSE2, two lanes), or with
// the scalar library functions where SSE2 is not available.
#include <cmath>
#include <cstring>

#include "patterns/Terms.h"  // constants only; its inline functions are not used here
#include "patterns/rows/RowsInternal.h"

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define GLIMMORA_ROWS_VECTOR 1
#else
#define GLIMMORA_ROWS_VECTOR 0
#endif

namespace glimmora_rows_base {
namespace {

#if GLIMMORA_ROWS_VECTOR
typedef double Vd __attribute__((vector_size(16)));
using Vm = decltype(Vd{} < Vd{});
constexpr int kLanes = 2;

inline Vd VSqrt(Vd x) {
    return (Vd)_mm_sqrt_pd((__m128d)x);
}
inline Vd VMin(Vd a, Vd b) {
    return (Vd)_mm_min_pd((__m128d)a, (__m128d)b);
}
inline Vd VMax(Vd a, Vd b) {
    return (Vd)_mm_max_pd((__m128d)a, (__m128d)b);
}
inline int LaneBits(Vm m) {
    return _mm_movemask_pd((__m128d)m);
}
inline Vd LoadU(const double* p) {
    return (Vd)_mm_loadu_pd(p);
}
inline Vd TruncOf(Vd w) {
    return (Vd)_mm_cvtepi32_pd(_mm_cvttpd_epi32((__m128d)w));
}
inline void StoreIndexBytes(Vd index, unsigned char* out) {
    __m128i i = _mm_cvttpd_epi32((__m128d)index);  // two 32-bit integers
    i = _mm_and_si128(i, _mm_set1_epi32(0xff));
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    const int bytes = _mm_cvtsi128_si32(i);
    std::memcpy(out, &bytes, 2);  // the two low bytes, in lane order
}

#include "patterns/rows/VecMath.inl"
#endif

#include "patterns/rows/RowsImpl.inl"

}  // namespace

#include "patterns/rows/RowsEntries.inl"

}  // namespace glimmora_rows_base

bool RowsBaseIsVector() {
    return GLIMMORA_ROWS_VECTOR != 0;
}
