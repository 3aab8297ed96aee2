// Vector double-precision sine and arctangent, lane by lane, for the row
// evaluator. Not a header of its own: RowsBase.cpp and RowsAvx2.cpp include it
// inside a namespace of their instruction set, after defining
//   Vd        a GCC vector of kLanes doubles,
//   Vm        the matching vector of 64-bit integers (lane masks),
//   VSqrt     the lane-wise square root, VMin and VMax the lane-wise minimum
//             and maximum,
//   LaneBits  one bit per lane of a mask (bit i set when lane i is all ones),
//   Opaque    for WebAssembly (GLIMMORA_ROWS_WASM) alone: its argument,
//             hidden from the optimiser.
// Each instruction set thus compiles its own private copy, and nothing built
// for AVX2 can be picked by the linker for code that runs on older machines.
//
// Both kernels use only additions, subtractions, multiplications, divisions,
// minima, maxima and bit operations (no fused multiply-add; the unit is
// compiled with contraction off), so every instruction set gets bit for bit
// the same results.
//
// They are built for speed with an error of a few ulps: the row evaluator
// evaluates a pixel again with the scalar functions wherever such an error
// could change its index. Accuracy, checked against the long double functions
// over dense sweeps by tests/unit/pattern_rows/vec_math_test.cpp:
//   VecSin    within 3 ulps of sin for |x| <= 2^20 (other lanes, infinities
//             and NaN go to the scalar sin);
//   VecAtan2  within 2 ulps of atan2 wherever both arguments are finite and
//             the larger magnitude lies in 2^-1000 .. 2^1000 (the rest goes to
//             the scalar atan2).

inline Vd Splat(double d) {
    return Vd{} + d;
}

inline Vd Select(Vm mask, Vd yes, Vd no) {
    return mask ? yes : no;
}

// x in the lanes of the mask, +0.0 in the others. WebAssembly has no blend:
// its compiler makes a select against zero a bit select, three instructions
// on x86-64, where the AND it amounts to is one; and it turns an AND with a
// constant back into such a select unless the constant is out of its sight
// (Opaque). GCC does better with the select on x86-64.
inline Vd KeepWhere(Vm mask, Vd x) {
#if defined(GLIMMORA_ROWS_WASM)
    return (Vd)(mask & (Vm)Opaque(x));
#else
    return Select(mask, x, Splat(0.0));
#endif
}

inline Vd AbsOf(Vd x) {
    return (Vd)((Vm)x & 0x7fffffffffffffffLL);
}

inline Vm SignBitOf(Vd x) {
    return (Vm)x & (long long)0x8000000000000000ULL;
}

inline Vd FlipSign(Vd x, Vm signBits) {
    return (Vd)((Vm)x ^ signBits);
}

// sin(x) for lanes with |x| <= 2^20.
//
// The argument is reduced to r = x - k pi, |r| <= about pi/2, with pi split
// into three parts of at most 31 significant bits, so that each product
// k * part is exact (k < 2^19 here), and a fourth for the rest, which matters
// where x lies close to a multiple of pi and r is tiny. Then sin(r) = r + r^3 Q(r^2), Q a
// polynomial of degree 7 fitted to the sine over [-pi/2, pi/2] (within 4e-19
// of it) and evaluated in Estrin's scheme, and the sign flipped for odd k.
// The largest error, 2.6 ulps, is met near r = +-pi/2, where the cubic part
// is more than half of the result.
__attribute__((always_inline)) inline Vd SinCore(Vd x) {
    const double kInvPi = 0.31830988618379067154;
    const double kPiPart1 = 3.14159265346825122833e+00;  // 0x400921FB54400000
    const double kPiPart2 = 1.21542010126079319532e-10;  // 0x3DE0B4611A600000
    const double kPiPart3 = 4.04453249742233291160e-21;  // 0x3BB3198A2E000000
    const double kPiPart4 = 1.69568553207377991399e-31;  // pi minus the three parts
    const double kShifter = 6755399441055744.0;          // 1.5 * 2^52: rounds to an integer
    const double Q0 = -0.16666666666666666;
    const double Q1 = 0.008333333333333316;
    const double Q2 = -0.00019841269841254974;
    const double Q3 = 2.7557319219163234e-06;
    const double Q4 = -2.5052107616996182e-08;
    const double Q5 = 1.6058977312464087e-10;
    const double Q6 = -7.643970296798572e-13;
    const double Q7 = 2.7314447669863995e-15;

    // The sine is odd: work on |x| (which also keeps the sign of a zero).
    const Vm sign = SignBitOf(x);
    const Vd ax = AbsOf(x);

    // k = nearest integer to |x| / pi; its lowest bit sits in the lowest bit
    // of the shifted sum.
    const Vd shifted = ax * kInvPi + kShifter;
    const Vm odd = (Vm)shifted << 63;
    const Vd k = shifted - kShifter;
    const Vd r = (((ax - k * kPiPart1) - k * kPiPart2) - k * kPiPart3) - k * kPiPart4;

    const Vd z = r * r;
    const Vd z2 = z * z;
    const Vd z4 = z2 * z2;
    const Vd q = ((Q0 + Q1 * z) + (Q2 + Q3 * z) * z2) + ((Q4 + Q5 * z) + (Q6 + Q7 * z) * z2) * z4;
    return FlipSign(r + (r * z) * q, odd ^ sign);
}

inline Vd VecSin(Vd x) {
    Vd result = SinCore(x);
    const Vm outside = ~(AbsOf(x) <= Splat(1048576.0));  // also NaN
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
// With n = min(|x|, |y|) and d = max(|x|, |y|), atan(n / d) is taken either
// directly, t = n / d, or about 1 as pi/4 + atan(t), t = (n - d) / (d + n),
// whichever keeps |t| <= tan(pi/8): the numerator is exact, so t has only two
// roundings. atan(t) = t + t^3 R(t^2), R of degree 10 fitted over that range
// (within 1e-17). Then the quadrant: pi/2 - z when |y| > |x|, pi - z when
// x < 0, pi/2 + z when both; last the sign of y. The leading parts of the
// constants combine exactly (0, pi/4, pi/2, 3pi/4 or pi), and their low parts
// are carried with the small terms.
__attribute__((always_inline)) inline Vd Atan2Core(Vd y, Vd x) {
    const double kTanPi8 = 0.41421356237309503;
    const double kPio2Hi = 1.57079632679489655800e+00;
    const double kPiHi = 3.14159265358979311600e+00;
    const double kLoOverHi = 6.12323399573676603587e-17 / 1.57079632679489655800e+00;  // also pi's
    const double kPio4Hi = 7.85398163397448278999e-01;
    const double kPio4Lo = 3.06161699786838301793e-17;
    const double R0 = -0.3333333333333333;
    const double R1 = 0.1999999999999552;
    const double R2 = -0.14285714284666542;
    const double R3 = 0.11111111015256361;
    const double R4 = -0.09090904578123903;
    const double R5 = 0.07692183190826087;
    const double R6 = -0.06664511447381948;
    const double R7 = 0.0585814891280221;
    const double R8 = -0.0508544973794026;
    const double R9 = 0.03923165829558719;
    const double R10 = -0.01917688711906226;

    const Vd ax = AbsOf(x);
    const Vd ay = AbsOf(y);
    const Vm swap = ay > ax;
    const Vd n = VMin(ax, ay);
    const Vd d = VMax(ax, ay);

    const Vm aboutOne = n > d * kTanPi8;
    const Vd t = (n - KeepWhere(aboutOne, d)) / (d + KeepWhere(aboutOne, n));
    const Vd z = t * t;
    const Vd z2 = z * z;
    const Vd z4 = z2 * z2;
    const Vd z8 = z4 * z4;
    const Vd rz =
        (((R0 + R1 * z) + (R2 + R3 * z) * z2) + ((R4 + R5 * z) + (R6 + R7 * z) * z2) * z4) +
        ((R8 + R9 * z) + R10 * z2) * z8;
    // atan(n/d) = baseHi + tail
    const Vd baseHi = KeepWhere(aboutOne, Splat(kPio4Hi));
    const Vd baseLo = KeepWhere(aboutOne, Splat(kPio4Lo));
    const Vd tail = t + ((t * z) * rz + baseLo);

    // result = offset +- (baseHi + tail): offset 0, pi/2 or pi; minus when
    // exactly one of "swap" and "x < 0" holds.
    const Vm negX = SignBitOf(x) != 0;
    const Vd offHi = Select(swap, Splat(kPio2Hi), KeepWhere(negX, Splat(kPiHi)));
    const Vd offLo = offHi * kLoOverHi;
    const Vd signBit = (Vd)(Vm{} | (long long)0x8000000000000000ULL);
    const Vm minus = (Vm)KeepWhere(swap ^ negX, signBit);
    const Vd head = offHi + FlipSign(baseHi, minus);  // exact
    const Vd result = head + (offLo + FlipSign(tail, minus));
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
