// Patterns 23-45. Each function evaluates the table's value v in
// the order written and reduces it with WrapIndex. Angle is computed once per
// formula, also where it enters both Spokes and a summand.
#include "patterns/Formulas.h"
#include "patterns/Terms.h"

// (Radius(17.5, 25) + Spokes(900/127) / 8) / 4
int Pattern23(const FieldGeometry& g, int y, int x) {
    // WrapIndex needs v >= 0, which holds because no summand is negative. A full turn of Angle,
    // 1016, times 900/127 is 7200, five periods of Wave, so five arms join without a seam. At the
    // centre Radius is 0 and Spokes about 148.2, so v = 148.2 / 8 / 4 = 4.63 and the index is 5.
    const double v = (Radius(g, y, x, 17.5, 25) + Spokes(Angle(g, y, x), K900_127) / 8) / 4;
    return WrapIndex(v);
}

// (Radius(17.5, 25) + Spokes(1800/127) / 16) / 4
int Pattern24(const FieldGeometry& g, int y, int x) {
    // With 1800/127 a turn covers 14400 = 10 * 1440, hence ten arms, which add at most 1012 / 16 /
    // 4, about 15.8, to v.
    const double v = (Radius(g, y, x, 17.5, 25) + Spokes(Angle(g, y, x), K1800_127) / 16) / 4;
    return WrapIndex(v);
}

// (Spokes(1800/127) + Wave(Radius(7, 10))) / 4
int Pattern25(const FieldGeometry& g, int y, int x) {
    const double v = (Spokes(Angle(g, y, x), K1800_127) + Wave(Radius(g, y, x, 7, 10))) / 4;
    return WrapIndex(v);
}

// Wave(Bowl(40)) / 4 + Spokes(1800/127) / 32 + Angle
int Pattern26(const FieldGeometry& g, int y, int x) {
    const double angle = Angle(g, y, x);
    // Angle at full weight spans 1016 = 4 * 254, four whole palette cycles a turn, so this summand
    // shows no edge where atan2 jumps from pi to -pi.
    const double v = Wave(Bowl(g, y, x, 40)) / 4 + Spokes(angle, K1800_127) / 32 + angle;
    return WrapIndex(v);
}

// Wave(Bowl(40)) / 4 + Spokes(1800/127) / 32 + Angle / 4
int Pattern27(const FieldGeometry& g, int y, int x) {
    const double angle = Angle(g, y, x);
    const double v = Wave(Bowl(g, y, x, 40)) / 4 + Spokes(angle, K1800_127) / 32 + angle / 4;
    return WrapIndex(v);
}

// Wave(Bowl(2)) / 4 + Spokes(900/127) / 32 + Angle / 2
int Pattern28(const FieldGeometry& g, int y, int x) {
    const double angle = Angle(g, y, x);
    const double v = Wave(Bowl(g, y, x, 2)) / 4 + Spokes(angle, K900_127) / 32 + angle / 2;
    return WrapIndex(v);
}

// Wave(Radius(350, 500)) / 4 + S / 32 + S / 4, S = Spokes(1800/127)
int Pattern29(const FieldGeometry& g, int y, int x) {
    const double s = Spokes(Angle(g, y, x), K1800_127);
    // The two fractions of s stay separate additions: one combined factor would round differently
    // and could move v across an integer, away from the row evaluator's value, which is built in
    // this order.
    const double v = Wave(Radius(g, y, x, 350, 500)) / 4 + s / 32 + s / 4;
    return WrapIndex(v);
}

// Wave(Radius(28, 40)) / 4 + Spokes(1800/127) / 32 + Angle / 4
int Pattern30(const FieldGeometry& g, int y, int x) {
    const double angle = Angle(g, y, x);
    const double v = Wave(Radius(g, y, x, 28, 40)) / 4 + Spokes(angle, K1800_127) / 32 + angle / 4;
    return WrapIndex(v);
}

// Diamond(1)
int Pattern31(const FieldGeometry& g, int y, int x) {
    const double v = Diamond(g, y, x, 1);
    return WrapIndex(v);
}

// Wave(Radius(7, 10)) + Angle
int Pattern32(const FieldGeometry& g, int y, int x) {
    const double v = Wave(Radius(g, y, x, 7, 10)) + Angle(g, y, x);
    return WrapIndex(v);
}

// Angle + Radius(35, 50)
int Pattern33(const FieldGeometry& g, int y, int x) {
    // Equal indices lie on spirals: as Angle grows, Radius must shrink by the same amount to keep
    // v.
    const double v = Angle(g, y, x) + Radius(g, y, x, 35, 50);
    return WrapIndex(v);
}

// Radius(14, 20) + Angle / 4
int Pattern34(const FieldGeometry& g, int y, int x) {
    const double v = Radius(g, y, x, 14, 20) + Angle(g, y, x) / 4;
    return WrapIndex(v);
}

// Angle + Wave(Radius(1400, 2000)) / 8
int Pattern35(const FieldGeometry& g, int y, int x) {
    const double v = Angle(g, y, x) + Wave(Radius(g, y, x, 1400, 2000)) / 8;
    return WrapIndex(v);
}

// Angle + Wave(Radius(140, 200)) / 8
int Pattern36(const FieldGeometry& g, int y, int x) {
    const double v = Angle(g, y, x) + Wave(Radius(g, y, x, 140, 200)) / 8;
    return WrapIndex(v);
}

// Angle + Wave(Radius(700, 1000)) / 8 + Radius(28, 40)
int Pattern37(const FieldGeometry& g, int y, int x) {
    const double v =
        Angle(g, y, x) + Wave(Radius(g, y, x, 700, 1000)) / 8 + Radius(g, y, x, 28, 40);
    return WrapIndex(v);
}

// Radius(2.8, 4) + (Wave(Radius(1050, 1500)) * 0.16666666666666666 + Angle / 4)
int Pattern38(const FieldGeometry& g, int y, int x) {
    // The bracket is summed before Radius is added, and OneSixth is a product; regrouping or
    // dividing by 6 can change the last bit and so the index.
    const double v = Radius(g, y, x, 2.8, 4) +
                     (Wave(Radius(g, y, x, 1050, 1500)) * OneSixth + Angle(g, y, x) / 4);
    return WrapIndex(v);
}

// Radius(2.8, 4) + (Wave(Radius(1050, 1500)) * 0.16666666666666666 + (Angle + Grid(80)) / 4)
// Grid(80) over the absolute column and row.
int Pattern39(const FieldGeometry& g, int y, int x) {
    const double v = Radius(g, y, x, 2.8, 4) + (Wave(Radius(g, y, x, 1050, 1500)) * OneSixth +
                                                (Angle(g, y, x) + Grid(g, y, x, 80)) / 4);
    return WrapIndex(v);
}

// Radius(2.0999999999999996, 3) + (Wave(Radius(4200, 6000)) * 0.16666666666666666 + Angle / 4)
int Pattern40(const FieldGeometry& g, int y, int x) {
    // Writing 2.1 here would pass the next double up, enough to change the index of a pixel whose
    // v lies close to an integer.
    const double v = Radius(g, y, x, K2_1Below, 3) +
                     (Wave(Radius(g, y, x, 4200, 6000)) * OneSixth + Angle(g, y, x) / 4);
    return WrapIndex(v);
}

// ((Wave(Radius(7, 10)) + Spokes(1800/127)) / 4 + Diamond(10)) + (Radius(35, 50) + Angle)
int Pattern41(const FieldGeometry& g, int y, int x) {
    const double angle = Angle(g, y, x);
    const double left =
        (Wave(Radius(g, y, x, 7, 10)) + Spokes(angle, K1800_127)) / 4 + Diamond(g, y, x, 10);
    const double right = Radius(g, y, x, 35, 50) + angle;
    // The two halves are rounded separately before this addition, so one flat sum of all the terms
    // would not be equivalent.
    const double v = left + right;
    return WrapIndex(v);
}

// Diamond(1) + Angle / 4
int Pattern42(const FieldGeometry& g, int y, int x) {
    const double v = Diamond(g, y, x, 1) + Angle(g, y, x) / 4;
    return WrapIndex(v);
}

// Diamond(1) + Wave(Angle * (720/127)) * 0.05 -- no shift of 720.
int Pattern43(const FieldGeometry& g, int y, int x) {
    // A turn gives 1016 * 720/127 = 5760, four periods of Wave, so the ripple closes on itself. It
    // adds 0..50.6: at Angle 63.5 the argument is 360, the sine 1, and the summand 1012 * 0.05 =
    // 50.6.
    const double v = Diamond(g, y, x, 1) + Wave(Angle(g, y, x) * K720_127) * 0.05;
    return WrapIndex(v);
}

// Angle / 2
int Pattern44(const FieldGeometry& g, int y, int x) {
    const double v = Angle(g, y, x) / 2;
    return WrapIndex(v);
}

// Angle
int Pattern45(const FieldGeometry& g, int y, int x) {
    // The centre pixel shows how fine the cut is: atan2(0.05, 0.05) is pi/4, and the ten-decimal
    // PI leaves Angle just under 635. It truncates to 634, and 634 % 254 + 1 gives 127, not 128.
    const double v = Angle(g, y, x);
    return WrapIndex(v);
}
