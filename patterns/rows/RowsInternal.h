// What the row evaluator's instruction-set units share: the table of column
// terms and their entry points. Each unit (RowsBase.cpp: SSE2 on x86-64, the
// scalar functions elsewhere; RowsAvx2.cpp) compiles the same row code into a
// namespace of its own.
#pragma once

#include <cstddef>

#include "patterns/FieldGeometry.h"

// Fields wider than this are evaluated pixel by pixel.
constexpr int kRowMaxColumns = 4096;
// Column terms a formula may keep (pattern 39 and 41 need four).
constexpr int kRowColumnTerms = 4;

struct RowTables {
    // What the columns were computed for; a zero geometry: nothing yet.
    int pattern;
    FieldGeometry geometry;
    std::size_t rechecked;  // pixels evaluated again with the scalar functions
    alignas(64) double column[kRowColumnTerms][kRowMaxColumns];
};

// The entry points of one instruction-set unit. Patterns 0..45 only, g with
// a width and a height of at least 40, 0 <= x0 <= x1 <= FieldW <=
// kRowMaxColumns. scalarOnly: the row code with the scalar library
// functions throughout. SinArray and Atan2Array: the vector kernels (the
// scalar ones where the unit has no vector code), for tests and timings.
#define GLIMMORA_ROWS_DECLARE(ns)                                                         \
    namespace ns {                                                                        \
    void Row(RowTables& t, const FieldGeometry& g, int pattern, int y, int x0, int x1,    \
             unsigned char* out, bool scalarOnly);                                        \
    void Values(RowTables& t, const FieldGeometry& g, int pattern, int y, int x0, int x1, \
                double* out, bool exactScalar);                                           \
    void SinArray(const double* in, double* out, int n);                                  \
    void Atan2Array(const double* ys, const double* xs, double* out, int n);              \
    }

GLIMMORA_ROWS_DECLARE(glimmora_rows_base)
// GLIMMORA_ROWS_AVX2 is defined by the build where it compiles RowsAvx2.cpp
// for AVX2 (x86-64 with GCC or Clang).
#if defined(GLIMMORA_ROWS_AVX2) && GLIMMORA_ROWS_AVX2
#define GLIMMORA_ROWS_HAVE_AVX2 1
GLIMMORA_ROWS_DECLARE(glimmora_rows_avx2)
#endif
#undef GLIMMORA_ROWS_DECLARE

// Whether RowsBase.cpp holds vector code (SSE2, or WebAssembly SIMD) or the
// scalar row code, and the name of its vector code ("sse2", "wasm-simd").
bool RowsBaseIsVector();
const char* RowsBaseVectorName();
