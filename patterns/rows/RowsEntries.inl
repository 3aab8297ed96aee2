// The entry points of one instruction-set unit (declared in RowsInternal.h),
// included by RowsBase.cpp and RowsAvx2.cpp inside their namespace, after
// RowsImpl.inl.

void Row(RowTables& t, const FieldGeometry& g, int pattern, int y, int x0, int x1,
         unsigned char* out, bool scalarOnly) {
    Prepared(t, g, pattern).row(t, y, x0, x1, out, scalarOnly);
}

void Values(RowTables& t, const FieldGeometry& g, int pattern, int y, int x0, int x1, double* out,
            bool exactScalar) {
    Prepared(t, g, pattern).values(t, y, x0, x1, out, exactScalar);
}

void SinArray(const double* in, double* out, int n) {
    int i = 0;
#if GLIMMORA_ROWS_VECTOR
    for (; i + kLanes <= n; i += kLanes) {
        const Vd s = VecSin(LoadU(in + i));
        std::memcpy(out + i, &s, sizeof s);
    }
    if (i < n) {
        Vd x = Splat(0.0);
        for (int k = 0; i + k < n; ++k) x[k] = in[i + k];
        const Vd s = VecSin(x);
        for (int k = 0; i + k < n; ++k) out[i + k] = s[k];
        i = n;
    }
#endif
    for (; i < n; ++i) out[i] = std::sin(in[i]);
}

void Atan2Array(const double* ys, const double* xs, double* out, int n) {
    int i = 0;
#if GLIMMORA_ROWS_VECTOR
    for (; i + kLanes <= n; i += kLanes) {
        const Vd a = VecAtan2(LoadU(ys + i), LoadU(xs + i));
        std::memcpy(out + i, &a, sizeof a);
    }
    if (i < n) {
        Vd y = Splat(1.0);
        Vd x = Splat(1.0);
        for (int k = 0; i + k < n; ++k) {
            y[k] = ys[i + k];
            x[k] = xs[i + k];
        }
        const Vd a = VecAtan2(y, x);
        for (int k = 0; i + k < n; ++k) out[i + k] = a[k];
        i = n;
    }
#endif
    for (; i < n; ++i) out[i] = std::atan2(ys[i], xs[i]);
}
