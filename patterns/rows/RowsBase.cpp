// The row evaluator for every x86-64 processor (SSE2, two lanes), for
// WebAssembly with its SIMD (two lanes), or with the scalar library functions
// where neither is available.
#include <cmath>
#include <cstring>

#include "patterns/Terms.h"  // constants only; its inline functions are not used here
#include "patterns/rows/RowsInternal.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define GLIMMORA_ROWS_VECTOR 1
#define GLIMMORA_ROWS_WASM 1
#elif defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define GLIMMORA_ROWS_VECTOR 1
#else
#define GLIMMORA_ROWS_VECTOR 0
#endif

namespace glimmora_rows_base {
namespace {

#if GLIMMORA_ROWS_VECTOR
#if defined(GLIMMORA_ROWS_WASM)
// Four lanes, each operation on two vectors of WebAssembly SIMD: the two
// halves are independent, so the processor overlaps them (twice as fast as
// two lanes). The instructions give SSE2's results: the pseudo-minimum
// pmin(b, a) is a < b ? a : b, which is what minpd gives (NaN and zeros
// included), and likewise pmax; the conversions to integers only ever see
// values below 2^31 in magnitude, where truncation agrees.
typedef double Vd __attribute__((vector_size(32)));
using Vm = decltype(Vd{} < Vd{});
constexpr int kLanes = 4;
typedef double Half __attribute__((vector_size(16)));

inline v128_t LowOf(Vd x) {
    return (v128_t)(Half)__builtin_shufflevector(x, x, 0, 1);
}
inline v128_t HighOf(Vd x) {
    return (v128_t)(Half)__builtin_shufflevector(x, x, 2, 3);
}
inline Vd Joined(v128_t low, v128_t high) {
    return __builtin_shufflevector((Half)low, (Half)high, 0, 1, 2, 3);
}
// x, through an empty assembly block: the optimiser cannot fold what comes
// out of it (see KeepWhere).
inline Vd Opaque(Vd x) {
    v128_t low = LowOf(x);
    v128_t high = HighOf(x);
    __asm__("" : "+r"(low), "+r"(high));
    return Joined(low, high);
}
inline Vd VSqrt(Vd x) {
    return Joined(wasm_f64x2_sqrt(LowOf(x)), wasm_f64x2_sqrt(HighOf(x)));
}
inline Vd VMin(Vd a, Vd b) {
    return Joined(wasm_f64x2_pmin(LowOf(b), LowOf(a)), wasm_f64x2_pmin(HighOf(b), HighOf(a)));
}
inline Vd VMax(Vd a, Vd b) {
    return Joined(wasm_f64x2_pmax(LowOf(b), LowOf(a)), wasm_f64x2_pmax(HighOf(b), HighOf(a)));
}
inline int LaneBits(Vm m) {
    return static_cast<int>(wasm_i64x2_bitmask(LowOf((Vd)m)) | wasm_i64x2_bitmask(HighOf((Vd)m))
                                                                   << 2);
}
inline Vd LoadU(const double* p) {
    return Joined(wasm_v128_load(p), wasm_v128_load(p + 2));
}
inline Vd TruncOf(Vd w) {
    // A truncated -0.0 stays -0.0 here (the round trip through integers makes
    // it 0.0): the reductions give the same index from either zero.
    return Joined(wasm_f64x2_trunc(LowOf(w)), wasm_f64x2_trunc(HighOf(w)));
}
inline void StoreIndexBytes(Vd index, unsigned char* out) {
    // The lanes hold whole numbers below 2^31 in magnitude: added to 1.5 *
    // 2^52, each lands in the low bits of its sum's significand, in two's
    // complement. Two additions, where the saturating conversion to integers
    // is five x86-64 instructions a half in the engines. The low 32 bits of
    // the four sums side by side, then their low bytes.
    const Vd shifted = index + 6755399441055744.0;
    v128_t i = wasm_i32x4_shuffle(LowOf(shifted), HighOf(shifted), 0, 2, 4, 6);
    i = wasm_v128_and(i, wasm_i32x4_splat(0xff));
    i = wasm_i16x8_narrow_i32x4(i, i);
    i = wasm_u8x16_narrow_i16x8(i, i);
    wasm_v128_store32_lane(out, i, 0);  // the four low bytes, in lane order
}
#else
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
#endif

#include "patterns/rows/VecMath.inl"
#endif

#include "patterns/rows/RowsImpl.inl"

}  // namespace

#include "patterns/rows/RowsEntries.inl"

}  // namespace glimmora_rows_base

bool RowsBaseIsVector() {
    return GLIMMORA_ROWS_VECTOR != 0;
}

const char* RowsBaseVectorName() {
#if defined(GLIMMORA_ROWS_WASM)
    return "wasm-simd";
#else
    return "sse2";
#endif
}
