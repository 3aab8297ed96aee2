// The 46 formulas in row form and the row drivers. Not a header of its own:
// RowsBase.cpp and RowsAvx2.cpp include it inside a namespace of their
// instruction set (see VecMath.inl), after defining GLIMMORA_ROWS_VECTOR and,
// when it is 1, the vector types and primitives:
//   Vd, Vm, kLanes, VSqrt, VMin, VMax, LaneBits (VecMath.inl), and
//   LoadU(const double*)            kLanes doubles from any address,
//   TruncOf(Vd)                     each lane truncated toward zero (|w| < 2^31),
//   StoreIndexBytes(Vd, uchar*)     the low 8 bits of each lane's integer value.
//
// Every formula is split into terms of the column alone (computed once per
// pattern and field into RowTables), terms of the row alone (once per row)
// and the rest, per pixel. Each term is computed with the very operations of
// the per-pixel formula, and the terms are combined in its order, so the
// values are bit for bit those of EvaluatePattern as long as sin and atan2
// are the library's. The hoisting only regroups what the formula computes on
// the column alone or on the row alone; an addition of a column term and a
// row term is commutative and exact to swap.
//
// With the vector sin and atan2 the value may differ from the per-pixel one
// in its last bits: the kernels are within 3 and 2 ulps, and through the
// formulas that moves a value by less than 1e-10 (the largest amplification
// is a wave of Angle * 1800/127 or 900/127: an ulp of the arctangent shifts
// the sine's argument by about 2e-14 and the wave by about 1e-11). The index
// changes only if an integer lies in between, so a pixel whose value lies
// within kRecheckMargin of an integer is evaluated again with the scalar
// functions and gets exactly the per-pixel index.

// --- Terms of the column or the row alone, scalar, as in the formulas ----

inline double ScalarWave(double t) {
    return (std::sin(t * Rad) + 1) * 506;
}

// Angle's arguments: x - CentreX + 0.05 and y - CentreY + 0.05.
inline double AngleDx(const FieldGeometry& g, int x) {
    return static_cast<double>(x - g.CentreX) + 0.05;
}
inline double AngleDy(const FieldGeometry& g, int y) {
    return static_cast<double>(y - g.CentreY) + 0.05;
}

// (Ex * Ex) * a and (Ey * Ey) * b, the two halves of Radius(a, b).
inline double RadiusX(const FieldGeometry& g, int x, double a) {
    const double ex = static_cast<double>((x - g.CentreX) * 8) / g.UnitX;
    return (ex * ex) * a;
}
inline double RadiusY(const FieldGeometry& g, int y, double b) {
    const double ey = static_cast<double>((y - g.CentreY) * 5) / g.UnitY;
    return (ey * ey) * b;
}

// Qx*Qx / (p*UnitXSq) and 3*Qy*Qy / (4p*UnitYSq), the halves of Bowl(p).
inline double BowlX(const FieldGeometry& g, int x, int p) {
    const int qx = (x - g.CentreX) * 4;
    return static_cast<double>(qx * qx) / static_cast<double>(p * g.UnitXSq);
}
inline double BowlY(const FieldGeometry& g, int y, int p) {
    const int qy = (y - g.CentreY) * 4;
    return static_cast<double>(3 * qy * qy) / static_cast<double>(4 * p * g.UnitYSq);
}

// |x - CentreX| * 100 / (p*UnitXSq) and |y - CentreY| * 300 / (4p*UnitYSq),
// the halves of Diamond(p).
inline double DiamondX(const FieldGeometry& g, int x, int p) {
    const int dx = x - g.CentreX;
    return static_cast<double>((dx < 0 ? -dx : dx) * 100) / static_cast<double>(p * g.UnitXSq);
}
inline double DiamondY(const FieldGeometry& g, int y, int p) {
    const int dy = y - g.CentreY;
    return static_cast<double>((dy < 0 ? -dy : dy) * 300) / static_cast<double>(4 * p * g.UnitYSq);
}

// k * (x + ox) / UnitX and k * (y + oy) / UnitY: exact integers divided once.
inline double QuotX(const FieldGeometry& g, int x, int k, int ox = 0) {
    return static_cast<double>(k * (x + ox)) / g.UnitX;
}
inline double QuotY(const FieldGeometry& g, int y, int k, int oy = 0) {
    return static_cast<double>(k * (y + oy)) / g.UnitY;
}

// The column and row waves of Grid(k, ox, oy).
inline double WaveX(const FieldGeometry& g, int x, int k, int ox = 0) {
    return ScalarWave(QuotX(g, x, k, ox));
}
inline double WaveY(const FieldGeometry& g, int y, int k, int oy = 0) {
    return ScalarWave(QuotY(g, y, k, oy));
}

// --- The functions per pixel: scalar library or vector kernels -----------

struct ScalarMath {
    static double Sin(double x) { return std::sin(x); }
    static double Atan2(double y, double x) { return std::atan2(y, x); }
    static double Sqrt(double x) { return std::sqrt(x); }
    static double Broadcast(double d) { return d; }
};

#if GLIMMORA_ROWS_VECTOR
// The kernels without their checks for arguments out of range: the formulas'
// arguments are finite and bounded at every geometry the row code takes
// (width and height at least 40, so UnitX >= FieldW / 80): |Ex| <= 320,
// |Ey| <= 200, Bowl(1) <= 44800, Spokes' argument <= 15200, pattern 4's and
// 5's <= 8400, so every sine's argument stays below 200 radians, far inside
// the kernel's 2^20; Angle's arguments are at least 0.05 and below 2^31.
struct VectorMath {
    static Vd Sin(Vd x) { return SinCore(x); }
    static Vd Atan2(Vd y, Vd x) { return Atan2Core(y, x); }
    static Vd Sqrt(Vd x) { return VSqrt(x); }
    static Vd Broadcast(double d) { return Splat(d); }
};
#endif

template <class M, class V>
inline V Wave(V t) {
    return (M::Sin(t * Rad) + 1.0) * 506.0;
}

// Angle from its row argument dy and column argument dx.
template <class M, class V>
inline V AngleOf(double dy, V dx) {
    return (M::Atan2(M::Broadcast(dy), dx) + PI) * AngleFactor;
}

template <class M, class V>
inline V Spokes(V angle, double m) {
    return Wave<M>(720.0 + angle * m);
}

// --- The formulas --------------------------------------------------------
//
// Each pattern: its reduction; whether it evaluates sin or atan2 per pixel
// (only those need the recheck near integers); Columns and Rows fill the
// column terms c[] and the row terms r[]; Value combines them in the order of
// the formula. Grid = column wave + row wave, Radius = sqrt(column + row),
// Bowl and Diamond = column + row.

enum class Reduction {
    Wrap,     // (trunc(v) rem 254) + 1; the value cut is v
    Direct,   // trunc(1 + v); the value cut is 1 + v
    Quarter,  // 1 + (trunc(v) div 4), pattern 20; the value cut is v
};

constexpr int kRowTerms = 4;

#define GLIMMORA_ROW_PATTERN(n, reduction, perPixelFunctions)          \
    struct Row##n {                                                    \
        static constexpr Reduction kReduction = Reduction::reduction;  \
        static constexpr bool kRecheck = perPixelFunctions;            \
        static void Columns(const FieldGeometry& g, int x, double* c); \
        static void Rows(const FieldGeometry& g, int y, double* r);    \
        template <class M, class V>                                    \
        static V Value(const V* c, const double* r);                   \
    };

// (Grid(400, 5, 4) + Radius(84, 120)) / 16
GLIMMORA_ROW_PATTERN(0, Wrap, false)
void Row0::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = WaveX(g, x, 400, 5);
    c[1] = RadiusX(g, x, 84);
}
void Row0::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = WaveY(g, y, 400, 4);
    r[1] = RadiusY(g, y, 120);
}
template <class M, class V>
V Row0::Value(const V* c, const double* r) {
    return ((c[0] + r[0]) + M::Sqrt(c[1] + r[1])) / 16.0;
}

// (Grid(224) + Grid(48)) / 16
GLIMMORA_ROW_PATTERN(1, Direct, false)
void Row1::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = WaveX(g, x, 224);
    c[1] = WaveX(g, x, 48);
}
void Row1::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = WaveY(g, y, 224);
    r[1] = WaveY(g, y, 48);
}
template <class M, class V>
V Row1::Value(const V* c, const double* r) {
    return ((c[0] + r[0]) + (c[1] + r[1])) / 16.0;
}

// (Grid(320) + Grid(176)) / 16
GLIMMORA_ROW_PATTERN(2, Direct, false)
void Row2::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = WaveX(g, x, 320);
    c[1] = WaveX(g, x, 176);
}
void Row2::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = WaveY(g, y, 320);
    r[1] = WaveY(g, y, 176);
}
template <class M, class V>
V Row2::Value(const V* c, const double* r) {
    return ((c[0] + r[0]) + (c[1] + r[1])) / 16.0;
}

// (Wave((x + FieldW div 32) * 288 / UnitX) + Wave((y + FieldH div 25) * 240 / UnitY)
//  + Wave(144 * x / UnitX) + Wave(120 * y / UnitY)) / 16
GLIMMORA_ROW_PATTERN(3, Direct, false)
void Row3::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = WaveX(g, x, 288, g.FieldW / 32);
    c[1] = WaveX(g, x, 144);
}
void Row3::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = WaveY(g, y, 240, g.FieldH / 25);
    r[1] = WaveY(g, y, 120);
}
template <class M, class V>
V Row3::Value(const V* c, const double* r) {
    return (((c[0] + r[0]) + c[1]) + r[1]) / 16.0;
}

// Wave(40 * y / UnitY + 64 * x / UnitX) / 4
GLIMMORA_ROW_PATTERN(4, Direct, true)
void Row4::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = QuotX(g, x, 64);
}
void Row4::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = QuotY(g, y, 40);
}
template <class M, class V>
V Row4::Value(const V* c, const double* r) {
    return Wave<M>(r[0] + c[0]) / 4.0;
}

// (Wave(20 * y / UnitY + 32 * x / UnitX) + Grid(320) / 2) / 8
GLIMMORA_ROW_PATTERN(5, Direct, true)
void Row5::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = QuotX(g, x, 32);
    c[1] = WaveX(g, x, 320);
}
void Row5::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = QuotY(g, y, 20);
    r[1] = WaveY(g, y, 320);
}
template <class M, class V>
V Row5::Value(const V* c, const double* r) {
    return (Wave<M>(r[0] + c[0]) + (c[1] + r[1]) / 2.0) / 8.0;
}

// Radius(2.8, 4)
GLIMMORA_ROW_PATTERN(6, Wrap, false)
void Row6::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = RadiusX(g, x, 2.8);
}
void Row6::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = RadiusY(g, y, 4);
}
template <class M, class V>
V Row6::Value(const V* c, const double* r) {
    return M::Sqrt(c[0] + r[0]);
}

// Wave(Radius(21, 30)) / 4
GLIMMORA_ROW_PATTERN(7, Direct, true)
void Row7::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = RadiusX(g, x, 21);
}
void Row7::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = RadiusY(g, y, 30);
}
template <class M, class V>
V Row7::Value(const V* c, const double* r) {
    return Wave<M>(M::Sqrt(c[0] + r[0])) / 4.0;
}

// (Wave(B8) + Wave(Bowl(3))) / 8; B8 is Bowl(3) with the row moved up by
// CentreY div 5: 3*Qy8*Qy8 / (12*UnitYSq), Qy8 = (y - CentreY + CentreY div 5) * 4.
GLIMMORA_ROW_PATTERN(8, Direct, true)
void Row8::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = BowlX(g, x, 3);
}
void Row8::Rows(const FieldGeometry& g, int y, double* r) {
    const int qy8 = (y - g.CentreY + g.CentreY / 5) * 4;
    r[0] = static_cast<double>(3 * qy8 * qy8) / static_cast<double>(12 * g.UnitYSq);
    r[1] = BowlY(g, y, 3);
}
template <class M, class V>
V Row8::Value(const V* c, const double* r) {
    return (Wave<M>(c[0] + r[0]) + Wave<M>(c[0] + r[1])) / 8.0;
}

// (A9 + Wave(Bowl(3)) / 4) / 4; A9 is Angle about the point CentreY div 2
// pixels left of and above the centre.
GLIMMORA_ROW_PATTERN(9, Wrap, true)
void Row9::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = static_cast<double>(x + g.CentreY / 2 - g.CentreX) + 0.05;
    c[1] = BowlX(g, x, 3);
}
void Row9::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = static_cast<double>(y + g.CentreY / 2 - g.CentreY) + 0.05;
    r[1] = BowlY(g, y, 3);
}
template <class M, class V>
V Row9::Value(const V* c, const double* r) {
    return (AngleOf<M>(r[0], c[0]) + Wave<M>(c[1] + r[1]) / 4.0) / 4.0;
}

// (Radius(105, 150) + Grid(400, 5, 4) / 4) / 16
GLIMMORA_ROW_PATTERN(10, Wrap, false)
void Row10::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = RadiusX(g, x, 105);
    c[1] = WaveX(g, x, 400, 5);
}
void Row10::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = RadiusY(g, y, 150);
    r[1] = WaveY(g, y, 400, 4);
}
template <class M, class V>
V Row10::Value(const V* c, const double* r) {
    return (M::Sqrt(c[0] + r[0]) + (c[1] + r[1]) / 4.0) / 16.0;
}

// (Angle + Wave(Radius(1400, 2000)) / 4) / 4
GLIMMORA_ROW_PATTERN(11, Wrap, true)
void Row11::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
    c[1] = RadiusX(g, x, 1400);
}
void Row11::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
    r[1] = RadiusY(g, y, 2000);
}
template <class M, class V>
V Row11::Value(const V* c, const double* r) {
    return (AngleOf<M>(r[0], c[0]) + Wave<M>(M::Sqrt(c[1] + r[1])) / 4.0) / 4.0;
}

// Angle / 4
GLIMMORA_ROW_PATTERN(12, Direct, true)
void Row12::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
}
void Row12::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
}
template <class M, class V>
V Row12::Value(const V* c, const double* r) {
    return AngleOf<M>(r[0], c[0]) / 4.0;
}

// Grid(136) / 8
GLIMMORA_ROW_PATTERN(13, Direct, false)
void Row13::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = WaveX(g, x, 136);
}
void Row13::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = WaveY(g, y, 136);
}
template <class M, class V>
V Row13::Value(const V* c, const double* r) {
    return (c[0] + r[0]) / 8.0;
}

// Angle / 4 + Grid(512) / 64 + Radius(14, 20) * 0.3333333333333333
GLIMMORA_ROW_PATTERN(14, Wrap, true)
void Row14::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
    c[1] = WaveX(g, x, 512);
    c[2] = RadiusX(g, x, 14);
}
void Row14::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
    r[1] = WaveY(g, y, 512);
    r[2] = RadiusY(g, y, 20);
}
template <class M, class V>
V Row14::Value(const V* c, const double* r) {
    return AngleOf<M>(r[0], c[0]) / 4.0 + (c[1] + r[1]) / 64.0 + M::Sqrt(c[2] + r[2]) * OneThird;
}

// Angle + (Wave(Bowl(4)) / 4 + Bowl(4) / 2)
GLIMMORA_ROW_PATTERN(15, Wrap, true)
void Row15::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
    c[1] = BowlX(g, x, 4);
}
void Row15::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
    r[1] = BowlY(g, y, 4);
}
template <class M, class V>
V Row15::Value(const V* c, const double* r) {
    const V bowl = c[1] + r[1];
    return AngleOf<M>(r[0], c[0]) + (Wave<M>(bowl) / 4.0 + bowl / 2.0);
}

// (Grid(32, 35 * FieldW div 100, 35 * FieldH div 100) + Angle) / 4
GLIMMORA_ROW_PATTERN(16, Wrap, true)
void Row16::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
    c[1] = WaveX(g, x, 32, 35 * g.FieldW / 100);
}
void Row16::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
    r[1] = WaveY(g, y, 32, 35 * g.FieldH / 100);
}
template <class M, class V>
V Row16::Value(const V* c, const double* r) {
    return ((c[1] + r[1]) + AngleOf<M>(r[0], c[0])) / 4.0;
}

// Grid(24, 63 * FieldW div 100, 63 * FieldH div 100) / 8
GLIMMORA_ROW_PATTERN(17, Direct, false)
void Row17::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = WaveX(g, x, 24, 63 * g.FieldW / 100);
}
void Row17::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = WaveY(g, y, 24, 63 * g.FieldH / 100);
}
template <class M, class V>
V Row17::Value(const V* c, const double* r) {
    return (c[0] + r[0]) / 8.0;
}

// (Angle + Grid(16, 6 * FieldW div 100, 6 * FieldH div 100)) / 4
GLIMMORA_ROW_PATTERN(18, Wrap, true)
void Row18::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
    c[1] = WaveX(g, x, 16, 6 * g.FieldW / 100);
}
void Row18::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
    r[1] = WaveY(g, y, 16, 6 * g.FieldH / 100);
}
template <class M, class V>
V Row18::Value(const V* c, const double* r) {
    return (AngleOf<M>(r[0], c[0]) + (c[1] + r[1])) / 4.0;
}

// Bowl(1)
GLIMMORA_ROW_PATTERN(19, Wrap, false)
void Row19::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = BowlX(g, x, 1);
}
void Row19::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = BowlY(g, y, 1);
}
template <class M, class V>
V Row19::Value(const V* c, const double* r) {
    return c[0] + r[0];
}

// Wave(Angle * (900/127)), reduced as 1 + (trunc(v) div 4)
GLIMMORA_ROW_PATTERN(20, Quarter, true)
void Row20::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
}
void Row20::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
}
template <class M, class V>
V Row20::Value(const V* c, const double* r) {
    return Wave<M>(AngleOf<M>(r[0], c[0]) * K900_127);
}

// Angle + Bowl(20)
GLIMMORA_ROW_PATTERN(21, Wrap, true)
void Row21::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
    c[1] = BowlX(g, x, 20);
}
void Row21::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
    r[1] = BowlY(g, y, 20);
}
template <class M, class V>
V Row21::Value(const V* c, const double* r) {
    return AngleOf<M>(r[0], c[0]) + (c[1] + r[1]);
}

// Bowl(15) + Wave(Angle * (900/127)) * 0.05
GLIMMORA_ROW_PATTERN(22, Wrap, true)
void Row22::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
    c[1] = BowlX(g, x, 15);
}
void Row22::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
    r[1] = BowlY(g, y, 15);
}
template <class M, class V>
V Row22::Value(const V* c, const double* r) {
    return (c[1] + r[1]) + Wave<M>(AngleOf<M>(r[0], c[0]) * K900_127) * 0.05;
}

// Patterns 23..45 mostly need Angle and one or two radii; these fill the
// common layout c[0]/r[0] = Angle's arguments.
inline void AngleColumn(const FieldGeometry& g, int x, double* c) {
    c[0] = AngleDx(g, x);
}
inline void AngleRow(const FieldGeometry& g, int y, double* r) {
    r[0] = AngleDy(g, y);
}

// (Radius(17.5, 25) + Spokes(900/127) / 8) / 4
GLIMMORA_ROW_PATTERN(23, Wrap, true)
void Row23::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 17.5);
}
void Row23::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 25);
}
template <class M, class V>
V Row23::Value(const V* c, const double* r) {
    return (M::Sqrt(c[1] + r[1]) + Spokes<M>(AngleOf<M>(r[0], c[0]), K900_127) / 8.0) / 4.0;
}

// (Radius(17.5, 25) + Spokes(1800/127) / 16) / 4
GLIMMORA_ROW_PATTERN(24, Wrap, true)
void Row24::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 17.5);
}
void Row24::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 25);
}
template <class M, class V>
V Row24::Value(const V* c, const double* r) {
    return (M::Sqrt(c[1] + r[1]) + Spokes<M>(AngleOf<M>(r[0], c[0]), K1800_127) / 16.0) / 4.0;
}

// (Spokes(1800/127) + Wave(Radius(7, 10))) / 4
GLIMMORA_ROW_PATTERN(25, Wrap, true)
void Row25::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 7);
}
void Row25::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 10);
}
template <class M, class V>
V Row25::Value(const V* c, const double* r) {
    return (Spokes<M>(AngleOf<M>(r[0], c[0]), K1800_127) + Wave<M>(M::Sqrt(c[1] + r[1]))) / 4.0;
}

// Wave(Bowl(40)) / 4 + Spokes(1800/127) / 32 + Angle
GLIMMORA_ROW_PATTERN(26, Wrap, true)
void Row26::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = BowlX(g, x, 40);
}
void Row26::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = BowlY(g, y, 40);
}
template <class M, class V>
V Row26::Value(const V* c, const double* r) {
    const V angle = AngleOf<M>(r[0], c[0]);
    return Wave<M>(c[1] + r[1]) / 4.0 + Spokes<M>(angle, K1800_127) / 32.0 + angle;
}

// Wave(Bowl(40)) / 4 + Spokes(1800/127) / 32 + Angle / 4
GLIMMORA_ROW_PATTERN(27, Wrap, true)
void Row27::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = BowlX(g, x, 40);
}
void Row27::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = BowlY(g, y, 40);
}
template <class M, class V>
V Row27::Value(const V* c, const double* r) {
    const V angle = AngleOf<M>(r[0], c[0]);
    return Wave<M>(c[1] + r[1]) / 4.0 + Spokes<M>(angle, K1800_127) / 32.0 + angle / 4.0;
}

// Wave(Bowl(2)) / 4 + Spokes(900/127) / 32 + Angle / 2
GLIMMORA_ROW_PATTERN(28, Wrap, true)
void Row28::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = BowlX(g, x, 2);
}
void Row28::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = BowlY(g, y, 2);
}
template <class M, class V>
V Row28::Value(const V* c, const double* r) {
    const V angle = AngleOf<M>(r[0], c[0]);
    return Wave<M>(c[1] + r[1]) / 4.0 + Spokes<M>(angle, K900_127) / 32.0 + angle / 2.0;
}

// Wave(Radius(350, 500)) / 4 + S / 32 + S / 4, S = Spokes(1800/127)
GLIMMORA_ROW_PATTERN(29, Wrap, true)
void Row29::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 350);
}
void Row29::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 500);
}
template <class M, class V>
V Row29::Value(const V* c, const double* r) {
    const V s = Spokes<M>(AngleOf<M>(r[0], c[0]), K1800_127);
    return Wave<M>(M::Sqrt(c[1] + r[1])) / 4.0 + s / 32.0 + s / 4.0;
}

// Wave(Radius(28, 40)) / 4 + Spokes(1800/127) / 32 + Angle / 4
GLIMMORA_ROW_PATTERN(30, Wrap, true)
void Row30::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 28);
}
void Row30::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 40);
}
template <class M, class V>
V Row30::Value(const V* c, const double* r) {
    const V angle = AngleOf<M>(r[0], c[0]);
    return Wave<M>(M::Sqrt(c[1] + r[1])) / 4.0 + Spokes<M>(angle, K1800_127) / 32.0 + angle / 4.0;
}

// Diamond(1)
GLIMMORA_ROW_PATTERN(31, Wrap, false)
void Row31::Columns(const FieldGeometry& g, int x, double* c) {
    c[0] = DiamondX(g, x, 1);
}
void Row31::Rows(const FieldGeometry& g, int y, double* r) {
    r[0] = DiamondY(g, y, 1);
}
template <class M, class V>
V Row31::Value(const V* c, const double* r) {
    return c[0] + r[0];
}

// Wave(Radius(7, 10)) + Angle
GLIMMORA_ROW_PATTERN(32, Wrap, true)
void Row32::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 7);
}
void Row32::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 10);
}
template <class M, class V>
V Row32::Value(const V* c, const double* r) {
    return Wave<M>(M::Sqrt(c[1] + r[1])) + AngleOf<M>(r[0], c[0]);
}

// Angle + Radius(35, 50)
GLIMMORA_ROW_PATTERN(33, Wrap, true)
void Row33::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 35);
}
void Row33::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 50);
}
template <class M, class V>
V Row33::Value(const V* c, const double* r) {
    return AngleOf<M>(r[0], c[0]) + M::Sqrt(c[1] + r[1]);
}

// Radius(14, 20) + Angle / 4
GLIMMORA_ROW_PATTERN(34, Wrap, true)
void Row34::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 14);
}
void Row34::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 20);
}
template <class M, class V>
V Row34::Value(const V* c, const double* r) {
    return M::Sqrt(c[1] + r[1]) + AngleOf<M>(r[0], c[0]) / 4.0;
}

// Angle + Wave(Radius(1400, 2000)) / 8
GLIMMORA_ROW_PATTERN(35, Wrap, true)
void Row35::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 1400);
}
void Row35::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 2000);
}
template <class M, class V>
V Row35::Value(const V* c, const double* r) {
    return AngleOf<M>(r[0], c[0]) + Wave<M>(M::Sqrt(c[1] + r[1])) / 8.0;
}

// Angle + Wave(Radius(140, 200)) / 8
GLIMMORA_ROW_PATTERN(36, Wrap, true)
void Row36::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 140);
}
void Row36::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 200);
}
template <class M, class V>
V Row36::Value(const V* c, const double* r) {
    return AngleOf<M>(r[0], c[0]) + Wave<M>(M::Sqrt(c[1] + r[1])) / 8.0;
}

// Angle + Wave(Radius(700, 1000)) / 8 + Radius(28, 40)
GLIMMORA_ROW_PATTERN(37, Wrap, true)
void Row37::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 700);
    c[2] = RadiusX(g, x, 28);
}
void Row37::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 1000);
    r[2] = RadiusY(g, y, 40);
}
template <class M, class V>
V Row37::Value(const V* c, const double* r) {
    return AngleOf<M>(r[0], c[0]) + Wave<M>(M::Sqrt(c[1] + r[1])) / 8.0 + M::Sqrt(c[2] + r[2]);
}

// Radius(2.8, 4) + (Wave(Radius(1050, 1500)) * 0.16666666666666666 + Angle / 4)
GLIMMORA_ROW_PATTERN(38, Wrap, true)
void Row38::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 2.8);
    c[2] = RadiusX(g, x, 1050);
}
void Row38::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 4);
    r[2] = RadiusY(g, y, 1500);
}
template <class M, class V>
V Row38::Value(const V* c, const double* r) {
    return M::Sqrt(c[1] + r[1]) +
           (Wave<M>(M::Sqrt(c[2] + r[2])) * OneSixth + AngleOf<M>(r[0], c[0]) / 4.0);
}

// Radius(2.8, 4) + (Wave(Radius(1050, 1500)) * 0.16666666666666666 + (Angle + Grid(80)) / 4)
GLIMMORA_ROW_PATTERN(39, Wrap, true)
void Row39::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 2.8);
    c[2] = RadiusX(g, x, 1050);
    c[3] = WaveX(g, x, 80);
}
void Row39::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 4);
    r[2] = RadiusY(g, y, 1500);
    r[3] = WaveY(g, y, 80);
}
template <class M, class V>
V Row39::Value(const V* c, const double* r) {
    return M::Sqrt(c[1] + r[1]) + (Wave<M>(M::Sqrt(c[2] + r[2])) * OneSixth +
                                   (AngleOf<M>(r[0], c[0]) + (c[3] + r[3])) / 4.0);
}

// Radius(2.0999999999999996, 3) + (Wave(Radius(4200, 6000)) * 0.16666666666666666 + Angle / 4)
GLIMMORA_ROW_PATTERN(40, Wrap, true)
void Row40::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, K2_1Below);
    c[2] = RadiusX(g, x, 4200);
}
void Row40::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 3);
    r[2] = RadiusY(g, y, 6000);
}
template <class M, class V>
V Row40::Value(const V* c, const double* r) {
    return M::Sqrt(c[1] + r[1]) +
           (Wave<M>(M::Sqrt(c[2] + r[2])) * OneSixth + AngleOf<M>(r[0], c[0]) / 4.0);
}

// ((Wave(Radius(7, 10)) + Spokes(1800/127)) / 4 + Diamond(10)) + (Radius(35, 50) + Angle)
GLIMMORA_ROW_PATTERN(41, Wrap, true)
void Row41::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = RadiusX(g, x, 7);
    c[2] = DiamondX(g, x, 10);
    c[3] = RadiusX(g, x, 35);
}
void Row41::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = RadiusY(g, y, 10);
    r[2] = DiamondY(g, y, 10);
    r[3] = RadiusY(g, y, 50);
}
template <class M, class V>
V Row41::Value(const V* c, const double* r) {
    const V angle = AngleOf<M>(r[0], c[0]);
    const V left =
        (Wave<M>(M::Sqrt(c[1] + r[1])) + Spokes<M>(angle, K1800_127)) / 4.0 + (c[2] + r[2]);
    const V right = M::Sqrt(c[3] + r[3]) + angle;
    return left + right;
}

// Diamond(1) + Angle / 4
GLIMMORA_ROW_PATTERN(42, Wrap, true)
void Row42::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = DiamondX(g, x, 1);
}
void Row42::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = DiamondY(g, y, 1);
}
template <class M, class V>
V Row42::Value(const V* c, const double* r) {
    return (c[1] + r[1]) + AngleOf<M>(r[0], c[0]) / 4.0;
}

// Diamond(1) + Wave(Angle * (720/127)) * 0.05
GLIMMORA_ROW_PATTERN(43, Wrap, true)
void Row43::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
    c[1] = DiamondX(g, x, 1);
}
void Row43::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
    r[1] = DiamondY(g, y, 1);
}
template <class M, class V>
V Row43::Value(const V* c, const double* r) {
    return (c[1] + r[1]) + Wave<M>(AngleOf<M>(r[0], c[0]) * K720_127) * 0.05;
}

// Angle / 2
GLIMMORA_ROW_PATTERN(44, Wrap, true)
void Row44::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
}
void Row44::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
}
template <class M, class V>
V Row44::Value(const V* c, const double* r) {
    return AngleOf<M>(r[0], c[0]) / 2.0;
}

// Angle
GLIMMORA_ROW_PATTERN(45, Wrap, true)
void Row45::Columns(const FieldGeometry& g, int x, double* c) {
    AngleColumn(g, x, c);
}
void Row45::Rows(const FieldGeometry& g, int y, double* r) {
    AngleRow(g, y, r);
}
template <class M, class V>
V Row45::Value(const V* c, const double* r) {
    return AngleOf<M>(r[0], c[0]);
}

#undef GLIMMORA_ROW_PATTERN

// --- Reductions ----------------------------------------------------------

// The value whose truncation makes the index.
template <Reduction R, class V>
inline V CutValue(V v) {
    if (R == Reduction::Direct) return 1.0 + v;
    return v;
}

// The index from the cut value w, exactly as the per-pixel reductions do it.
template <Reduction R>
inline int ScalarIndex(double w) {
    if (R == Reduction::Wrap) return static_cast<int>(w) % 254 + 1;
    if (R == Reduction::Direct) return static_cast<int>(w);
    return 1 + static_cast<int>(w) / 4;
}

// --- Drivers -------------------------------------------------------------

template <class P>
void PrepareColumns(RowTables& t) {
    const FieldGeometry& g = t.geometry;
    for (int x = 0; x < g.FieldW; ++x) {
        double c[kRowColumnTerms] = {0, 0, 0, 0};
        P::Columns(g, x, c);
        for (int k = 0; k < kRowColumnTerms; ++k) t.column[k][x] = c[k];
    }
}

// The cut value of pixel x with the scalar library functions.
template <class P>
inline double ScalarCut(const RowTables& t, const double* r, int x) {
    double c[kRowColumnTerms];
    for (int k = 0; k < kRowColumnTerms; ++k) c[k] = t.column[k][x];
    return CutValue<P::kReduction>(P::template Value<ScalarMath, double>(c, r));
}

#if GLIMMORA_ROWS_VECTOR
// Pixels whose cut value lies this close to an integer are evaluated again
// with the scalar functions. The vector values are within 1e-10 of the scalar
// ones (5.4e-12 seen at 640 x 480); the margin, about 9.3e-10, leaves room
// and stays below the 5e-8 by which PI's excess lifts Angle off the integers
// on the diagonals, which would otherwise all be evaluated again.
constexpr double kRecheckMargin = 0x1p-30;

inline Vm NearInteger(Vd w) {
    const double kShifter = 6755399441055744.0;    // 1.5 * 2^52
    const Vd nearest = (w + kShifter) - kShifter;  // |w| < 2^51
    return AbsOf(w - nearest) < Splat(kRecheckMargin);
}

// The index of each lane from its cut value (exact integers in doubles).
template <Reduction R>
inline Vd IndexOf(Vd w) {
    const Vd tw = TruncOf(w);
    if (R == Reduction::Wrap) {
        // tw rem 254 with the sign of tw: the quotient of tw +- 0.5 by 254 is
        // at least 1/508 away from an integer, so rounding cannot move it.
        const Vd half = FlipSign(Splat(0.5), SignBitOf(tw));
        const Vd q = TruncOf((tw + half) * (1.0 / 254.0));
        return tw - q * 254.0 + 1.0;
    }
    if (R == Reduction::Direct) return tw;
    return 1.0 + TruncOf(tw * 0.25);
}

template <class P>
inline Vd VectorCut(const RowTables& t, const double* r, int x) {
    Vd c[kRowColumnTerms];
    for (int k = 0; k < kRowColumnTerms; ++k) c[k] = LoadU(&t.column[k][x]);
    return CutValue<P::kReduction>(P::template Value<VectorMath, Vd>(c, r));
}
#endif

template <class P>
void RowOf(RowTables& t, int y, int x0, int x1, unsigned char* out, bool scalarOnly) {
    double r[kRowTerms] = {0, 0, 0, 0};
    P::Rows(t.geometry, y, r);
    int x = x0;
#if GLIMMORA_ROWS_VECTOR
    for (; !scalarOnly && x + kLanes <= x1; x += kLanes) {
        Vd w = VectorCut<P>(t, r, x);
        if (P::kRecheck) {
            const int near = LaneBits(NearInteger(w));
            if (near != 0) {
                for (int i = 0; i < kLanes; ++i) {
                    if (near & (1 << i)) {
                        w[i] = ScalarCut<P>(t, r, x + i);
                        ++t.rechecked;
                    }
                }
            }
        }
        StoreIndexBytes(IndexOf<P::kReduction>(w), out + (x - x0));
    }
#else
    (void)scalarOnly;
#endif
    for (; x < x1; ++x) {
        out[x - x0] = static_cast<unsigned char>(ScalarIndex<P::kReduction>(ScalarCut<P>(t, r, x)));
    }
}

template <class P>
void ValuesOf(RowTables& t, int y, int x0, int x1, double* out, bool exactScalar) {
    double r[kRowTerms] = {0, 0, 0, 0};
    P::Rows(t.geometry, y, r);
    int x = x0;
#if GLIMMORA_ROWS_VECTOR
    if (!exactScalar) {
        for (; x + kLanes <= x1; x += kLanes) {
            const Vd w = VectorCut<P>(t, r, x);
            for (int i = 0; i < kLanes; ++i) out[x - x0 + i] = w[i];
        }
    }
#else
    (void)exactScalar;
#endif
    for (; x < x1; ++x) out[x - x0] = ScalarCut<P>(t, r, x);
}

struct PatternEntry {
    void (*prepare)(RowTables&);
    void (*row)(RowTables&, int, int, int, unsigned char*, bool);
    void (*values)(RowTables&, int, int, int, double*, bool);
};

template <class P>
constexpr PatternEntry EntryOf() {
    return {&PrepareColumns<P>, &RowOf<P>, &ValuesOf<P>};
}

const PatternEntry kPatternEntries[] = {
    EntryOf<Row0>(),  EntryOf<Row1>(),  EntryOf<Row2>(),  EntryOf<Row3>(),  EntryOf<Row4>(),
    EntryOf<Row5>(),  EntryOf<Row6>(),  EntryOf<Row7>(),  EntryOf<Row8>(),  EntryOf<Row9>(),
    EntryOf<Row10>(), EntryOf<Row11>(), EntryOf<Row12>(), EntryOf<Row13>(), EntryOf<Row14>(),
    EntryOf<Row15>(), EntryOf<Row16>(), EntryOf<Row17>(), EntryOf<Row18>(), EntryOf<Row19>(),
    EntryOf<Row20>(), EntryOf<Row21>(), EntryOf<Row22>(), EntryOf<Row23>(), EntryOf<Row24>(),
    EntryOf<Row25>(), EntryOf<Row26>(), EntryOf<Row27>(), EntryOf<Row28>(), EntryOf<Row29>(),
    EntryOf<Row30>(), EntryOf<Row31>(), EntryOf<Row32>(), EntryOf<Row33>(), EntryOf<Row34>(),
    EntryOf<Row35>(), EntryOf<Row36>(), EntryOf<Row37>(), EntryOf<Row38>(), EntryOf<Row39>(),
    EntryOf<Row40>(), EntryOf<Row41>(), EntryOf<Row42>(), EntryOf<Row43>(), EntryOf<Row44>(),
    EntryOf<Row45>(),
};
static_assert(sizeof(kPatternEntries) / sizeof(kPatternEntries[0]) == 46, "one entry per pattern");

inline bool SameGeometry(const FieldGeometry& a, const FieldGeometry& b) {
    return a.FieldW == b.FieldW && a.FieldH == b.FieldH && a.CentreX == b.CentreX &&
           a.CentreY == b.CentreY && a.UnitX == b.UnitX && a.UnitY == b.UnitY &&
           a.UnitXSq == b.UnitXSq && a.UnitYSq == b.UnitYSq;
}

// Brings the column table up to the pattern and the geometry g.
inline const PatternEntry& Prepared(RowTables& t, const FieldGeometry& g, int pattern) {
    const PatternEntry& entry = kPatternEntries[pattern];
    if (t.pattern != pattern || !SameGeometry(t.geometry, g)) {
        t.geometry = g;
        t.pattern = pattern;
        entry.prepare(t);
    }
    return entry;
}
