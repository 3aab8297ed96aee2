// Row evaluation: the choice of the instruction set and the cases the row
// code leaves to the per-pixel evaluator.
#include "patterns/rows/PatternRows.h"

#include "patterns/Patterns.h"
#include "patterns/rows/RowsInternal.h"

namespace {

bool ProcessorHasAvx2() {
#if GLIMMORA_ROWS_HAVE_AVX2
    // The static makes the processor query run once; later calls only read the result.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// Never returns Best, and replaces an unavailable path silently, so callers can dispatch on the
// result without checking again.
RowPath Resolve(RowPath path) {
    if (path == RowPath::Best || !RowPathAvailable(path)) {
        if (ProcessorHasAvx2()) return RowPath::Avx2;
        return RowsBaseIsVector() ? RowPath::Sse2 : RowPath::Portable;
    }
    return path;
}

// Whether the row code covers the request; otherwise it goes pixel by pixel
// (pattern numbers outside 0..45 included: EvaluatePattern gives 1).
bool RowCodeCovers(const FieldGeometry& g, int pattern, int y, int x0, int x1) {
    // The unsigned casts reject negative pattern numbers too, since -1 becomes a huge value. The
    // width limit keeps columns inside RowTables, and an empty range (x0 == x1) passes.
    return static_cast<unsigned>(pattern) < static_cast<unsigned>(PatternCount) && g.FieldW >= 40 &&
           g.FieldH >= 40 && g.FieldW <= kRowMaxColumns && y >= 0 && y < g.FieldH && x0 >= 0 &&
           x0 <= x1 && x1 <= g.FieldW;
}

void PixelByPixel(int pattern, int y, int x0, int x1, unsigned char* out) {
    for (int x = x0; x < x1; ++x)
        out[x - x0] = static_cast<unsigned char>(EvaluatePattern(pattern, y, x));
}

void RowOn(RowPath path, RowTables& t, int pattern, int y, int x0, int x1, unsigned char* out) {
    // Read anew for each row, so a changed geometry takes effect on the next call.
    const FieldGeometry& g = CurrentFieldGeometry();
    if (!RowCodeCovers(g, pattern, y, x0, x1)) {
        PixelByPixel(pattern, y, x0, x1, out);
        return;
    }
#if GLIMMORA_ROWS_HAVE_AVX2
    if (path == RowPath::Avx2) {
        glimmora_rows_avx2::Row(t, g, pattern, y, x0, x1, out, false);
        return;
    }
#endif
    // The base unit serves both Sse2 and Portable; the last argument forces the scalar functions
    // for Portable.
    glimmora_rows_base::Row(t, g, pattern, y, x0, x1, out, path == RowPath::Portable);
}

// The table of EvaluatePatternRow: static storage, zero until first used.
RowTables theRowTables;

}  // namespace

bool RowPathAvailable(RowPath path) {
    switch (path) {
        case RowPath::Best:
        case RowPath::Portable:
            return true;
        case RowPath::Sse2:
            return RowsBaseIsVector();
        case RowPath::Avx2:
            return ProcessorHasAvx2();
    }
    // Reached only by a value outside the enumerators, which counts as unavailable.
    return false;
}

const char* BestRowPathName() {
    switch (Resolve(RowPath::Best)) {
        case RowPath::Avx2:
            return "avx2";
        case RowPath::Sse2:
            return RowsBaseVectorName();
        default:
            return "portable";
    }
}

void EvaluatePatternRow(int pattern, int y, int x0, int x1, unsigned char* out) {
    // Resolved on the first call and kept for the life of the process.
    static const RowPath best = Resolve(RowPath::Best);
    RowOn(best, theRowTables, pattern, y, x0, x1, out);
}

// The parentheses in new RowTables() zero the tables: a zero geometry marks the columns as not yet
// computed, and the recheck count must start at 0.
PatternRowEvaluator::PatternRowEvaluator(RowPath path)
    : path_(Resolve(path)), tables_(new RowTables()) {}

// The evaluator is the sole owner of its tables; copying is deleted, so they are freed once.
PatternRowEvaluator::~PatternRowEvaluator() {
    delete tables_;
}

void PatternRowEvaluator::Row(int pattern, int y, int x0, int x1, unsigned char* out) {
    RowOn(path_, *tables_, pattern, y, x0, x1, out);
}

void PatternRowEvaluator::Values(int pattern, int y, int x0, int x1, double* out,
                                 bool exactScalar) {
    const FieldGeometry& g = CurrentFieldGeometry();
    // Unlike Row, there is no per-pixel fallback: a request the row code does not cover leaves out
    // untouched.
    if (!RowCodeCovers(g, pattern, y, x0, x1)) return;
#if GLIMMORA_ROWS_HAVE_AVX2
    if (path_ == RowPath::Avx2) {
        glimmora_rows_avx2::Values(*tables_, g, pattern, y, x0, x1, out, exactScalar);
        return;
    }
#endif
    // On the Portable path the values are scalar even when exactScalar is false.
    glimmora_rows_base::Values(*tables_, g, pattern, y, x0, x1, out,
                               exactScalar || path_ == RowPath::Portable);
}

// Pixels that went through PixelByPixel are not counted, as it never touches the tables.
std::size_t PatternRowEvaluator::Rechecked() const {
    return tables_->rechecked;
}
