// Patterns 0-22. Each function evaluates the table's value v in
// the order written and reduces it. Integer offsets and products are exact
// 32-bit integers; "/" between a real and an integer is real division.
#include "patterns/Formulas.h"
#include "patterns/Terms.h"

namespace {

// Wave(num / unit) where num is an exact integer product.
inline double WaveOf(int num, int unit) {
    return Wave(static_cast<double>(num) / unit);
}

}  // namespace

// (Grid(400, 5, 4) + Radius(84, 120)) / 16
int Pattern0(const FieldGeometry& g, int y, int x) {
    const double v = (Grid(g, y, x, 400, 5, 4) + Radius(g, y, x, 84, 120)) / 16;
    return WrapIndex(v);
}

// (Grid(224) + Grid(48)) / 16
int Pattern1(const FieldGeometry& g, int y, int x) {
    const double v = (Grid(g, y, x, 224) + Grid(g, y, x, 48)) / 16;
    return DirectIndex(v);
}

// (Grid(320) + Grid(176)) / 16
int Pattern2(const FieldGeometry& g, int y, int x) {
    const double v = (Grid(g, y, x, 320) + Grid(g, y, x, 176)) / 16;
    return DirectIndex(v);
}

// (Wave((x + FieldW div 32) * 288 / UnitX) + Wave((y + FieldH div 25) * 240 / UnitY)
//  + Wave(144 * x / UnitX) + Wave(120 * y / UnitY)) / 16 -- not a Grid.
int Pattern3(const FieldGeometry& g, int y, int x) {
    const double v =
        (WaveOf((x + g.FieldW / 32) * 288, g.UnitX) + WaveOf((y + g.FieldH / 25) * 240, g.UnitY) +
         WaveOf(144 * x, g.UnitX) + WaveOf(120 * y, g.UnitY)) /
        16;
    return DirectIndex(v);
}

// Wave(40 * y / UnitY + 64 * x / UnitX) / 4
int Pattern4(const FieldGeometry& g, int y, int x) {
    const double t = static_cast<double>(40 * y) / g.UnitY + static_cast<double>(64 * x) / g.UnitX;
    const double v = Wave(t) / 4;
    return DirectIndex(v);
}

// (Wave(20 * y / UnitY + 32 * x / UnitX) + Grid(320) / 2) / 8
int Pattern5(const FieldGeometry& g, int y, int x) {
    const double t = static_cast<double>(20 * y) / g.UnitY + static_cast<double>(32 * x) / g.UnitX;
    const double v = (Wave(t) + Grid(g, y, x, 320) / 2) / 8;
    return DirectIndex(v);
}

// Radius(2.8, 4)
int Pattern6(const FieldGeometry& g, int y, int x) {
    const double v = Radius(g, y, x, 2.8, 4);
    return WrapIndex(v);
}

// Wave(Radius(21, 30)) / 4
int Pattern7(const FieldGeometry& g, int y, int x) {
    const double v = Wave(Radius(g, y, x, 21, 30)) / 4;
    return DirectIndex(v);
}

// (Wave(B8) + Wave(Bowl(3))) / 8, B8 being Bowl(3) with the row term moved up
// by CentreY div 5 rows: Qx*Qx / (3*UnitXSq) + 3*Qy8*Qy8 / (12*UnitYSq),
// Qy8 = (y - CentreY + CentreY div 5) * 4. The column part is shared.
int Pattern8(const FieldGeometry& g, int y, int x) {
    const int qx = Qx(g, x);
    const int qy = Qy(g, y);
    const int qy8 = (y - g.CentreY + g.CentreY / 5) * 4;
    const double column = static_cast<double>(qx * qx) / static_cast<double>(3 * g.UnitXSq);
    const double b8 =
        column + static_cast<double>(3 * qy8 * qy8) / static_cast<double>(12 * g.UnitYSq);
    const double bowl3 =
        column + static_cast<double>(3 * qy * qy) / static_cast<double>(12 * g.UnitYSq);
    const double v = (Wave(b8) + Wave(bowl3)) / 8;
    return DirectIndex(v);
}

// (A9 + Wave(Bowl(3)) / 4) / 4, A9 being Angle about the point moved by
// CentreY div 2 pixels left and up (both shifts use CentreY).
int Pattern9(const FieldGeometry& g, int y, int x) {
    const int shift = g.CentreY / 2;
    const double a9 = (std::atan2(static_cast<double>(y + shift - g.CentreY) + 0.05,
                                  static_cast<double>(x + shift - g.CentreX) + 0.05) +
                       PI) *
                      AngleFactor;
    const double v = (a9 + Wave(Bowl(g, y, x, 3)) / 4) / 4;
    return WrapIndex(v);
}

// (Radius(105, 150) + Grid(400, 5, 4) / 4) / 16
int Pattern10(const FieldGeometry& g, int y, int x) {
    const double v = (Radius(g, y, x, 105, 150) + Grid(g, y, x, 400, 5, 4) / 4) / 16;
    return WrapIndex(v);
}

// (Angle + Wave(Radius(1400, 2000)) / 4) / 4
int Pattern11(const FieldGeometry& g, int y, int x) {
    const double v = (Angle(g, y, x) + Wave(Radius(g, y, x, 1400, 2000)) / 4) / 4;
    return WrapIndex(v);
}

// Angle / 4
int Pattern12(const FieldGeometry& g, int y, int x) {
    const double v = Angle(g, y, x) / 4;
    return DirectIndex(v);
}

// Grid(136) / 8
int Pattern13(const FieldGeometry& g, int y, int x) {
    const double v = Grid(g, y, x, 136) / 8;
    return DirectIndex(v);
}

// Angle / 4 + Grid(512) / 64 + Radius(14, 20) * 0.3333333333333333
int Pattern14(const FieldGeometry& g, int y, int x) {
    const double v =
        Angle(g, y, x) / 4 + Grid(g, y, x, 512) / 64 + Radius(g, y, x, 14, 20) * OneThird;
    return WrapIndex(v);
}

// Angle + (Wave(Bowl(4)) / 4 + Bowl(4) / 2), Bowl(4) computed once.
int Pattern15(const FieldGeometry& g, int y, int x) {
    const double bowl = Bowl(g, y, x, 4);
    const double v = Angle(g, y, x) + (Wave(bowl) / 4 + bowl / 2);
    return WrapIndex(v);
}

// (Grid(32, 35 * FieldW div 100, 35 * FieldH div 100) + Angle) / 4
int Pattern16(const FieldGeometry& g, int y, int x) {
    const double grid = Grid(g, y, x, 32, 35 * g.FieldW / 100, 35 * g.FieldH / 100);
    const double v = (grid + Angle(g, y, x)) / 4;
    return WrapIndex(v);
}

// Grid(24, 63 * FieldW div 100, 63 * FieldH div 100) / 8
int Pattern17(const FieldGeometry& g, int y, int x) {
    const double v = Grid(g, y, x, 24, 63 * g.FieldW / 100, 63 * g.FieldH / 100) / 8;
    return DirectIndex(v);
}

// (Angle + Grid(16, 6 * FieldW div 100, 6 * FieldH div 100)) / 4
int Pattern18(const FieldGeometry& g, int y, int x) {
    const double v =
        (Angle(g, y, x) + Grid(g, y, x, 16, 6 * g.FieldW / 100, 6 * g.FieldH / 100)) / 4;
    return WrapIndex(v);
}

// Bowl(1)
int Pattern19(const FieldGeometry& g, int y, int x) {
    const double v = Bowl(g, y, x, 1);
    return WrapIndex(v);
}

// Wave(Angle * (900/127)), reduced by its own rule: 1 + (trunc(v) div 4).
int Pattern20(const FieldGeometry& g, int y, int x) {
    const double v = Wave(Angle(g, y, x) * K900_127);
    return 1 + static_cast<int>(v) / 4;
}

// Angle + Bowl(20)
int Pattern21(const FieldGeometry& g, int y, int x) {
    const double v = Angle(g, y, x) + Bowl(g, y, x, 20);
    return WrapIndex(v);
}

// Bowl(15) + Wave(Angle * (900/127)) * 0.05
int Pattern22(const FieldGeometry& g, int y, int x) {
    const double v = Bowl(g, y, x, 15) + Wave(Angle(g, y, x) * K900_127) * 0.05;
    return WrapIndex(v);
}
