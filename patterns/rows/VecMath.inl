// Vector double-precision sine and arctangent, lane by lane, for the row
// evaluator. Not a header of its own: RowsBase.cpp and RowsAvx2.cpp include it
// inside a namespace of their instruction set, after defining
//   Vd        a GCC vector of kLanes doubles,
//   Vm        the matching vector of 64-bit integers (lane masks),
//   VSqrt     the lane-wise square root,
//   LaneBits  one bit per lane of a mask (bit i set when lane i is all ones).
// Each instruction set thus compiles its own private copy, and nothing built
// for AVX2 can be picked by the linker for code that runs on older machines.
//
// Both kernels use only additions, subtractions, multiplications and
// divisions (no fused multiply-add; the unit is compiled with contraction
// off), so every instruction set gets bit for bit the same results.
//
// Accuracy, checked against the long double functions over dense sweeps by
// tests/unit/pattern_rows/vec_math_test.cpp:
//   VecSin    within 1 ulp of sin for |x| <= 2^19 (other lanes, infinities and
//             NaN go to the scalar sin);
//   VecAtan2  within 2 ulps of atan2 wherever both arguments are finite and
//             the larger magnitude lies in 2^-1000 .. 2^1000 (the rest goes to
//             the scalar atan2).

inline Vd Splat(double d) { return Vd{} + d; }

inline Vd Select(Vm mask, Vd yes, Vd no) { return (Vd)(((Vm)yes & mask) | ((Vm)no & ~mask)); }

inline Vd AbsOf(Vd x) { return (Vd)((Vm)x & 0x7fffffffffffffffLL); }

inline Vm SignBitOf(Vd x) { return (Vm)x & (long long)0x8000000000000000ULL; }

inline Vd FlipSign(Vd x, Vm signBits) { return (Vd)((Vm)x ^ signBits); }

// The rounding error of s = a - b: a - b == s + TwoDiffError(a, b, s)
// exactly, whatever the magnitudes (Knuth's two-sum).
inline Vd TwoDiffError(Vd a, Vd b, Vd s) {
    const Vd bb = s - a;
    return (a - (s - bb)) - (b + bb);
}

// sin(x) for lanes with |x| <= 2^19.
//
// The argument is reduced to r = |x| - k pi/2 with |r| <= about pi/4 and
// carried as r + rr: pi/2 is split into three parts of at most 31 significant
// bits, so each product k * part is exact for k < 2^22, plus a fourth part for
// the rest. Then sin or cos of r by the classic minimax polynomials with the
// correction for rr, the choice and the sign by k mod 4, and the sign of x.
inline Vd SinCore(Vd x) {
    const double kTwoOverPi = 6.36619772367581382433e-01;
    const double kPio2Part1 = 1.57079632673412561417e+00;  // 0x3FF921FB54400000
    const double kPio2Part2 = 6.07710050630396597660e-11;  // 0x3DD0B4611A600000
    const double kPio2Part3 = 2.02226624871116645580e-21;  // 0x3BA3198A2E000000
    const double kPio2Part4 = 8.47842766036889956997e-32;
    const double kShifter = 6755399441055744.0;  // 1.5 * 2^52: rounds to an integer
    const double S1 = -1.66666666666666324348e-01;
    const double S2 = 8.33333333332248946124e-03;
    const double S3 = -1.98412698298579493134e-04;
    const double S4 = 2.75573137070700676789e-06;
    const double S5 = -2.50507602534068634195e-08;
    const double S6 = 1.58969099521155010221e-10;
    const double C1 = 4.16666666666666019037e-02;
    const double C2 = -1.38888888888741095749e-03;
    const double C3 = 2.48015872894767294178e-05;
    const double C4 = -2.75573143513906633035e-07;
    const double C5 = 2.08757232129817482790e-09;
    const double C6 = -1.13596475577881948265e-11;

    const Vm sign = SignBitOf(x);
    const Vd ax = AbsOf(x);

    // k = nearest integer to |x| * 2/pi; its low bits sit in the low bits of
    // the shifted sum.
    const Vd shifted = ax * kTwoOverPi + kShifter;
    const Vm quadrant = (Vm)shifted & 3;
    const Vd k = shifted - kShifter;

    const Vd a = ax - k * kPio2Part1;  // exact
    const Vd b = k * kPio2Part2;       // exact
    const Vd h = a - b;
    const Vd e1 = TwoDiffError(a, b, h);
    const Vd c = k * kPio2Part3;  // exact
    const Vd hi = h - c;
    const Vd e2 = TwoDiffError(h, c, hi);
    const Vd lo = (e1 + e2) - k * kPio2Part4;
    const Vd r = hi + lo;
    const Vd rr = lo - (r - hi);

    const Vd z = r * r;

    const Vd v = z * r;
    const Vd ps = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    const Vd sinr = r - ((z * (0.5 * rr - v * ps) - rr) - v * S1);

    const Vd w = z * z;
    const Vd pc = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const Vd hz = 0.5 * z;
    const Vd one = Splat(1.0);
    const Vd w1 = one - hz;
    const Vd cosr = w1 + (((one - w1) - hz) + (z * pc - r * rr));

    const Vd result = Select((quadrant & 1) != 0, cosr, sinr);
    return FlipSign(result, ((quadrant & 2) << 62) ^ sign);
}

inline Vd VecSin(Vd x) {
    Vd result = SinCore(x);
    const Vm outside = ~(AbsOf(x) <= 524288.0);  // also NaN
    const int lanes = LaneBits(outside);
    if (lanes != 0) {
        for (int i = 0; i < kLanes; ++i) {
            if (lanes & (1 << i)) result[i] = std::sin(x[i]);
        }
    }
    return result;
}

// atan2(y, x) for lanes whose larger magnitude lies in 2^-1000 .. 2^1000.
//
// With n = min(|x|, |y|) and d = max(|x|, |y|), atan(n / d) is taken about one
// of three points c = 0, 1/2, 1 as atan(c) + atan(t), t = (n - c d) / (d + c n):
// the numerator is exact, so t has only two roundings, and |t| <= 7/16. Then
// the quadrant: pi/2 - z when |y| > |x|, pi - z when x < 0, carried with the
// low parts of pi/2 and pi, and last the sign of y.
inline Vd Atan2Core(Vd y, Vd x) {
    const double kPio2Hi = 1.57079632679489655800e+00;
    const double kPio2Lo = 6.12323399573676603587e-17;
    const double kPiHi = 3.14159265358979311600e+00;
    const double kPiLo = 1.22464679914735317720e-16;
    const double kAtanHalfHi = 4.63647609000806093515e-01;
    const double kAtanHalfLo = 2.26987774529616870924e-17;
    const double kAtanOneHi = 7.85398163397448278999e-01;
    const double kAtanOneLo = 3.06161699786838301793e-17;
    const double T0 = 3.33333333333329318027e-01;
    const double T1 = -1.99999999998764832476e-01;
    const double T2 = 1.42857142725034663711e-01;
    const double T3 = -1.11111104054623557880e-01;
    const double T4 = 9.09088713343650656196e-02;
    const double T5 = -7.69187620504482999495e-02;
    const double T6 = 6.66107313738753120669e-02;
    const double T7 = -5.83357013379057348645e-02;
    const double T8 = 4.97687799461593236017e-02;
    const double T9 = -3.65315727442169155270e-02;
    const double T10 = 1.62858201153657823623e-02;

    const Vd ax = AbsOf(x);
    const Vd ay = AbsOf(y);
    const Vm swap = ay > ax;
    const Vd n = Select(swap, ax, ay);
    const Vd d = Select(swap, ay, ax);

    // Which point: c = 0 below n/d = 7/16, c = 1/2 below 11/16, else c = 1.
    // The borders need not be sharp; the polynomial holds a little beyond.
    const Vm aboveLow = n * 16.0 >= d * 7.0;
    const Vm aboveHigh = n * 16.0 >= d * 11.0;
    const Vd zero = Splat(0.0);
    const Vd one = Splat(1.0);
    // t = (k1 n - k2 d) / (k1 d + k2 n): (1, 0), (2, 1), (1, 1) for c = 0, 1/2, 1.
    const Vd k1 = Select(aboveLow & ~aboveHigh, Splat(2.0), one);
    const Vd k2 = Select(aboveLow, one, zero);
    const Vd t = (k1 * n - k2 * d) / (k1 * d + k2 * n);
    const Vd baseHi = Select(aboveHigh, Splat(kAtanOneHi), Select(aboveLow, Splat(kAtanHalfHi), zero));
    const Vd baseLo = Select(aboveHigh, Splat(kAtanOneLo), Select(aboveLow, Splat(kAtanHalfLo), zero));

    const Vd z = t * t;
    const Vd w = z * z;
    const Vd s1 = z * (T0 + w * (T2 + w * (T4 + w * (T6 + w * (T8 + w * T10)))));
    const Vd s2 = w * (T1 + w * (T3 + w * (T5 + w * (T7 + w * T9))));
    // atan(n/d) = baseHi + tail
    const Vd tail = t - (t * (s1 + s2) - baseLo);

    // result = offset +- (baseHi + tail): offset 0, pi/2 or pi; minus when
    // exactly one of "swap" and "x < 0" holds; pi/2 + z when both.
    const Vm negX = SignBitOf(x) != 0;
    const Vd offHi = Select(negX, Select(swap, Splat(kPio2Hi), Splat(kPiHi)), Select(swap, Splat(kPio2Hi), zero));
    const Vd offLo = Select(negX, Select(swap, Splat(kPio2Lo), Splat(kPiLo)), Select(swap, Splat(kPio2Lo), zero));
    const Vm minus = (swap ^ negX) & (long long)0x8000000000000000ULL;
    const Vd sHi = FlipSign(baseHi, minus);
    const Vd sTail = FlipSign(tail, minus);
    const Vd head = offHi + sHi;
    const Vd headErr = TwoDiffError(offHi, -sHi, head);
    const Vd result = head + ((headErr + offLo) + sTail);
    return FlipSign(result, SignBitOf(y));
}

inline Vd VecAtan2(Vd y, Vd x) {
    Vd result = Atan2Core(y, x);
    const Vd larger = Select(AbsOf(y) > AbsOf(x), AbsOf(y), AbsOf(x));
    const Vm outside = ~((larger >= 0x1p-1000) & (larger <= 0x1p1000));  // also NaN
    const int lanes = LaneBits(outside);
    if (lanes != 0) {
        for (int i = 0; i < kLanes; ++i) {
            if (lanes & (1 << i)) result[i] = std::atan2(y[i], x[i]);
        }
    }
    return result;
}
