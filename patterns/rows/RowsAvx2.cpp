// The row evaluator for processors with AVX2 (four lanes). This unit alone is
// compiled with -mavx2; PatternRows.cpp calls it only where the processor
// has AVX2. Everything in it is private to it (see VecMath.inl).
#include "patterns/rows/RowsInternal.h"

#if GLIMMORA_ROWS_HAVE_AVX2

#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "patterns/Terms.h"  // constants only; its inline functions are not used here

#define GLIMMORA_ROWS_VECTOR 1

namespace glimmora_rows_avx2 {
namespace {

typedef double Vd __attribute__((vector_size(32)));
using Vm = decltype(Vd{} < Vd{});
constexpr int kLanes = 4;

inline Vd VSqrt(Vd x) {
    return (Vd)_mm256_sqrt_pd((__m256d)x);
}
inline Vd VMin(Vd a, Vd b) {
    return (Vd)_mm256_min_pd((__m256d)a, (__m256d)b);
}
inline Vd VMax(Vd a, Vd b) {
    return (Vd)_mm256_max_pd((__m256d)a, (__m256d)b);
}
inline int LaneBits(Vm m) {
    return _mm256_movemask_pd((__m256d)m);
}
inline Vd LoadU(const double* p) {
    return (Vd)_mm256_loadu_pd(p);
}
inline Vd TruncOf(Vd w) {
    return (Vd)_mm256_cvtepi32_pd(_mm256_cvttpd_epi32((__m256d)w));
}
inline void StoreIndexBytes(Vd index, unsigned char* out) {
    const __m128i i = _mm256_cvttpd_epi32((__m256d)index);  // four 32-bit integers
    const __m128i lowBytes = _mm_shuffle_epi8(
        i, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const int bytes = _mm_cvtsi128_si32(lowBytes);
    std::memcpy(out, &bytes, 4);
}

#include "patterns/rows/VecMath.inl"
#include "patterns/rows/RowsImpl.inl"

}  // namespace

#include "patterns/rows/RowsEntries.inl"

}  // namespace glimmora_rows_avx2

#endif
