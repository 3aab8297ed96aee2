// The constants, the common terms (Wave, Angle, Ex, Ey, Qx, Qy, Radius, Bowl,
// Grid, Spokes, Diamond) and the two reductions from which the 46 formulas
// are built.
//
// Numeric rules: IEEE double, each expression in the order
// written (left to right among operators of equal precedence), products and
// sums of integers exact in 32-bit integers, each fractional constant one
// double multiplied once. These inline functions must be compiled with
// ${GLIMMORA_EXACT_FP_FLAGS} (no fused multiply-add, no reassociation); the
// glimmora_patterns target passes those flags on to every user.
//
// The terms take the field geometry as their first argument (the formulas'
// notation leaves it implicit); the formulas pass CurrentFieldGeometry().
#pragma once

#include <cmath>
#include <cstdlib>

#include "patterns/FieldGeometry.h"

// The ten-decimal value of pi, not the exact one: with the exact value some
// pixels get other indices.
constexpr double PI = 3.141592654;
// Radians per unit of the argument of Wave: PI / 720 = 0.004363323130555556.
constexpr double Rad = PI / 720;
// The factor of Angle: 508 / PI = 161.70142216025184.
constexpr double AngleFactor = 508 / PI;
// The three quotients of the formula tables, each one double rounded once.
constexpr double K900_127 = 900.0 / 127.0;    // 7.086614173228346
constexpr double K1800_127 = 1800.0 / 127.0;  // 14.173228346456693
constexpr double K720_127 = 720.0 / 127.0;    // 5.669291338582677
// The doubles nearest to one third and one sixth; products, not divisions.
constexpr double OneThird = 0.3333333333333333;
constexpr double OneSixth = 0.16666666666666666;
// Pattern 40's coefficient: one unit in the last place below the double
// nearest to 2.1. It is not 2.1.
constexpr double K2_1Below = 2.0999999999999996;

// Wave(t) = (sin(t * Rad) + 1) * 506: 0..1012, period 1440 in t.
inline double Wave(double t) {
    return (std::sin(t * Rad) + 1) * 506;
}

// Angle = (atan2(y - CentreY + 0.05, x - CentreX + 0.05) + PI) * (508/PI):
// strictly between 0 and 1016, growing clockwise on the screen, 254 straight
// up, 508 to the right, 762 straight down.
inline double Angle(const FieldGeometry& g, int y, int x) {
    return (std::atan2(static_cast<double>(y - g.CentreY) + 0.05,
                       static_cast<double>(x - g.CentreX) + 0.05) +
            PI) *
           AngleFactor;
}

// Ex = (x - CentreX) * 8 / UnitX; Ey = (y - CentreY) * 5 / UnitY. The
// integer products are exact, the quotient is real.
inline double Ex(const FieldGeometry& g, int x) {
    return static_cast<double>((x - g.CentreX) * 8) / g.UnitX;
}
inline double Ey(const FieldGeometry& g, int y) {
    return static_cast<double>((y - g.CentreY) * 5) / g.UnitY;
}

// Qx = (x - CentreX) * 4; Qy = (y - CentreY) * 4, integers.
inline int Qx(const FieldGeometry& g, int x) {
    return (x - g.CentreX) * 4;
}
inline int Qy(const FieldGeometry& g, int y) {
    return (y - g.CentreY) * 4;
}

// Radius(a, b) = sqrt((Ex * Ex) * a + (Ey * Ey) * b).
inline double Radius(const FieldGeometry& g, int y, int x, double a, double b) {
    const double ex = Ex(g, x);
    const double ey = Ey(g, y);
    return std::sqrt((ex * ex) * a + (ey * ey) * b);
}

// Bowl(p) = Qx*Qx / (p*UnitXSq) + 3*Qy*Qy / (4p*UnitYSq): every numerator and
// denominator an exact integer, each quotient rounded once.
inline double Bowl(const FieldGeometry& g, int y, int x, int p) {
    const int qx = Qx(g, x);
    const int qy = Qy(g, y);
    return static_cast<double>(qx * qx) / static_cast<double>(p * g.UnitXSq) +
           static_cast<double>(3 * qy * qy) / static_cast<double>(4 * p * g.UnitYSq);
}

// Grid(k, ox, oy) = Wave(k*(x+ox) / UnitX) + Wave(k*(y+oy) / UnitY); the
// products are exact integers, divided once.
inline double Grid(const FieldGeometry& g, int y, int x, int k, int ox = 0, int oy = 0) {
    return Wave(static_cast<double>(k * (x + ox)) / g.UnitX) +
           Wave(static_cast<double>(k * (y + oy)) / g.UnitY);
}

// Spokes(m) = Wave(720 + Angle * m), m being K900_127 or K1800_127. Takes the
// pixel's Angle, which a formula computes once.
inline double Spokes(double angle, double m) {
    return Wave(720 + angle * m);
}

// Diamond(p) = |y - CentreY| * 300 / (4p*UnitYSq) + |x - CentreX| * 100 /
// (p*UnitXSq): a city-block distance; exact integers divided once each.
inline double Diamond(const FieldGeometry& g, int y, int x, int p) {
    return static_cast<double>(std::abs(y - g.CentreY) * 300) /
               static_cast<double>(4 * p * g.UnitYSq) +
           static_cast<double>(std::abs(x - g.CentreX) * 100) / static_cast<double>(p * g.UnitXSq);
}

// WrapIndex(v) = (trunc(v) rem 254) + 1: folds v >= 0 into 1..254.
inline int WrapIndex(double v) {
    return static_cast<int>(v) % 254 + 1;
}

// DirectIndex(v) = trunc(1 + v), no folding: for 0 <= v < 254.
inline int DirectIndex(double v) {
    return static_cast<int>(1 + v);
}
