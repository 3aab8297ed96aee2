// Row evaluation of the pattern formulas: the same palette indices as
// EvaluatePattern, a row of pixels at a time and much faster.
//
// Terms that depend on the column alone (the column parts of Ex, Qx, the
// radii, bowls and diamonds, the column waves of the grids) are computed once
// per pattern and field, the row parts once per row; the per-pixel sines and
// arctangents run on vector kernels (SSE2, or AVX2 where the processor has
// it, chosen at run time). Every value is built with the same operations in
// the same order as the per-pixel formulas, so only the sines and
// arctangents differ from the scalar ones, by an ulp or two; wherever that
// could move a value across an integer (and so change the index), the pixel
// is evaluated again with the scalar functions. The result equals
// EvaluatePattern at every pixel.
#pragma once

#include <cstddef>

// Stores the low 8 bits of EvaluatePattern(pattern, y, x) into out[x - x0]
// for x = x0 .. x1 - 1, under the current field geometry. Pattern numbers
// outside 0..45 give 1, as in EvaluatePattern.
//
// Keeps the column terms of the last pattern and geometry in a process-wide
// table (no allocation): single-threaded use only, like the renderer.
void EvaluatePatternRow(int pattern, int y, int x0, int x1, unsigned char* out);

// The ways of evaluating a row, for tests and timings. Best is the fastest
// the processor has; Portable is the row code with the scalar library
// functions (what builds for processors without SSE2 use).
enum class RowPath { Best, Portable, Sse2, Avx2 };

// Whether this build and processor have the path (Best and Portable always).
bool RowPathAvailable(RowPath path);

// The name of the path that Best resolves to: "avx2", "sse2" ("wasm-simd" in
// the WebAssembly build, whose Sse2 path is WebAssembly SIMD) or "portable".
const char* BestRowPathName();

struct RowTables;

// An evaluator with tables of its own, for use on any one thread. The tables
// (about 130 KB) are allocated once by the constructor.
class PatternRowEvaluator {
  public:
    explicit PatternRowEvaluator(RowPath path = RowPath::Best);
    ~PatternRowEvaluator();
    PatternRowEvaluator(const PatternRowEvaluator&) = delete;
    PatternRowEvaluator& operator=(const PatternRowEvaluator&) = delete;

    // As EvaluatePatternRow, on the path chosen at construction (Best when
    // that path is not available).
    void Row(int pattern, int y, int x0, int x1, unsigned char* out);

    // The real value each pixel's index is cut from (v, or 1 + v for the
    // DirectIndex formulas), for x = x0 .. x1 - 1, computed with the vector
    // sine and arctangent of the path and without the scalar re-evaluation
    // near integers (exactScalar false), or entirely with the scalar library
    // functions (exactScalar true: the values of the per-pixel formulas).
    // Patterns 0..45 only.
    void Values(int pattern, int y, int x0, int x1, double* out, bool exactScalar);

    // Pixels evaluated again with the scalar functions since construction.
    std::size_t Rechecked() const;

  private:
    RowPath path_;
    RowTables* tables_;
};
