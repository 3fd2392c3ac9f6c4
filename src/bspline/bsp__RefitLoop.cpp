// bsp__RefitLoop - the refit loop: least-squares fits of a curve piece, checked span by
// span against the curve, with more control points, refined knots or more samples until
// every span passes or the iteration limit is reached.
#include <algorithm>
#include <climits>
#include <cmath>

#include "bsp_private.h"
#include "gpj.h"

namespace {

// The span flags: 1 failed its last check or not checked yet, lowered by each check
// passed, negative (passed twice) no longer checked until the knots are computed anew.
struct SpanFlags {
    int *v = nullptr;
    int cap = 0;
    SpanFlags() = default;
    SpanFlags(const SpanFlags &) = delete;
    SpanFlags &operator=(const SpanFlags &) = delete;
    ~SpanFlags() { std::free(v); }
    // Room for need flags, the old values kept: 2 cap + 2 (or need when larger).
    int Reserve(int need)
    {
        if (need <= cap)
            return 0;
        long grown = 2L * cap + 2;
        if (grown < need)
            grown = need;
        if (grown > INT_MAX / static_cast<long>(sizeof(int)))
            return bsp__NoMemory();
        void *p = gdx__HeapRealloc(v, sizeof(int) * static_cast<std::size_t>(grown));
        if (p == nullptr)
            return bsp__NoMemory();
        v = static_cast<int *>(p);
        cap = static_cast<int>(grown);
        return 0;
    }
    // need flags, the first `set` of them 1.
    int Reset(int need, int set)
    {
        if (int rc = Reserve(need))
            return rc;
        for (int i = 0; i < set && i < cap; ++i)
            v[i] = 1;
        return 0;
    }
};

// The Cartesian points of the curve at the n parameters U, into a new malloc array.
int EvalPoints(const gdx_nurb_curve *W, const double *U, int n, double **V)
{
    std::free(*V);
    *V = bsp__AllocDoubles(3 * static_cast<std::size_t>(n));
    if (*V == nullptr)
        return bsp__NoMemory();
    gdx_NurbCurveEval ev;
    if (int rc = gdx__InitNurbCurveEval(W, &ev))
        return rc;
    for (int i = 0; i < n; ++i)
        if (int rc = gdx__NurbCurveEvalPoint(&ev, 0, U[i], *V + 3 * static_cast<std::size_t>(i)))
            return rc;
    return 0;
}

// Samples [a, b] anew on the knots given, twice base uniform samples.
int Resample(const bsp__RefitSettings &rs, bsp__RefitState *st, const double *knots, int num_knots, int base,
             double **V)
{
    if (base > INT_MAX / 4)
        return bsp__NoMemory();
    int n = 2 * base;
    double *U = nullptr;
    if (int rc = gdx__RefitSampleParms(0, knots, num_knots, rs.a, rs.b, &U, &n))
        return rc;
    std::free(st->U);
    st->U = U;
    st->n = n;
    return EvalPoints(rs.curve, st->U, st->n, V);
}

// Local resampling: every run of consecutive spans flagged 1 (knot range [r0, r1], r
// spans) has the samples from the last one at or before r0 up to the first one beyond r1
// (or the last one) replaced by 2 r samples evenly spaced between those two.
int ResampleRuns(const bsp__RefitSettings &rs, bsp__RefitState *st, const SpanFlags &flags, double **V)
{
    const int d = rs.degree, spans = st->N - d, n = st->n;
    const double *U = st->U;
    const double *Z = st->Z;
    long grow = 0;
    for (int k = 0; k < spans; ++k)
        if (flags.v[k] == 1)
            grow += 2;
    if (n + grow > INT_MAX / 4)
        return bsp__NoMemory();
    const std::size_t cap = static_cast<std::size_t>(n + grow);
    bsp__HeapDoubles nu(bsp__AllocDoubles(cap));
    bsp__HeapDoubles nv(bsp__AllocDoubles(3 * cap));
    if (!nu || !nv)
        return bsp__NoMemory();
    gdx_NurbCurveEval ev;
    if (int rc = gdx__InitNurbCurveEval(rs.curve, &ev))
        return rc;
    int m = 0, i = 0;
    auto copy = [&](int j) {
        nu[m] = U[j];
        std::memcpy(&nv[3 * static_cast<std::size_t>(m)], *V + 3 * static_cast<std::size_t>(j), 3 * sizeof(double));
        ++m;
    };
    for (int k = 0; k < spans;) {
        if (flags.v[k] != 1) {
            ++k;
            continue;
        }
        int ke = k;
        while (ke < spans && flags.v[ke] == 1)
            ++ke;
        const double r0 = Z[d + k], r1 = Z[d + ke];
        const int r = ke - k;
        k = ke;
        while (i < n && U[i] <= r0)
            copy(i++);
        if (i >= n || m == 0)
            break;
        int j = i;
        while (j < n - 1 && U[j] <= r1)
            ++j;
        const double lo = nu[m - 1], hi = U[j];
        for (int q = 1; q <= 2 * r; ++q) {
            const double t = lo + (hi - lo) * q / (2 * r + 1);
            nu[m] = t;
            if (int rc = gdx__NurbCurveEvalPoint(&ev, 0, t, &nv[3 * static_cast<std::size_t>(m)]))
                return rc;
            ++m;
        }
        i = j;
    }
    while (i < n)
        copy(i++);
    std::free(st->U);
    std::free(*V);
    st->U = nu.release();
    *V = nv.release();
    st->n = m;
    return 0;
}

} // namespace

void bsp__FreeRefitState(bsp__RefitState *st)
{
    std::free(st->U);
    std::free(st->Z);
    if (st->fit != nullptr)
        mda_FreeMem(0, st->fit);
    st->U = nullptr;
    st->Z = nullptr;
    st->fit = nullptr;
    st->n = 0;
}

int bsp__RefitLoop(const bsp__RefitSettings &rs, bsp__RefitState *st)
{
    const gdx_nurb_curve *W = rs.curve;
    const int d = rs.degree;
    const int S = rs.stations < 2 ? 2 : rs.stations;
    const double tol2 = rs.tol * rs.tol;
    const double proj_tol = gdx__Tol(&gdx_TolRecord::PNT_PROJ_TOL);
    const double cos_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    if (st->N < d + 1 || st->n < 2 || st->U == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    SpanFlags flags;
    {
        const int spans0 = st->N - d;
        if (int rc = flags.Reset(7 * (spans0 + 1), spans0 + 4))
            return rc;
    }
    // The sample points; none while the family refit of a high degree has too few
    // samples (base is then the count that the next resampling doubles).
    double *V = nullptr;
    struct FreeV {
        double *&p;
        ~FreeV() { std::free(p); }
    } free_v{V};
    int base = st->n;
    if (rs.family && d > 5 && 4L * st->N > st->n) {
        base = 2 * st->N;
    } else if (int rc = EvalPoints(W, st->U, st->n, &V)) {
        return rc;
    }

    for (int Y = 1; Y <= rs.limit; ++Y) {
        if (st->fit != nullptr) {
            mda_FreeMem(0, st->fit);
            st->fit = nullptr;
        }
        int rc;
        if (V == nullptr || (rs.family && !(st->N + 5 < st->n))) {
            rc = GDX_BADDATA;
        } else if (rs.family) {
            rc = gdx__FitNurbCurveTol(0, V, st->n, 3, &st->U, 1, &st->Z, 1, nullptr, 0, st->N, d + 1,
                                      gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), rs.model, &st->fit);
        } else {
            if (st->knot_mode != 1 || st->Z == nullptr) {
                // Computed knots replace the old vector.
                std::free(st->Z);
                st->Z = nullptr;
                st->knot_mode = 0;
            }
            bsp__LoweredPntTol lowered(0.001 * rs.tol);
            rc = gdx__FitNurbCurveTol(0, V, st->n, 3, &st->U, 1, &st->Z, st->knot_mode, nullptr, 0, st->N, d + 1,
                                      0.1 * rs.tol, rs.model, &st->fit);
        }

        if (rc == 0) {
            // Check every span still checked at S stations against the curve.
            const int N = st->N;
            const double *Z = st->Z;
            gdx_NurbCurveEval ev;
            if (int erc = gdx__InitNurbCurveEval(st->fit, &ev))
                return erc;
            // Whether the fit's points at `stations` stations of span k lie within tol of
            // the curve.
            auto span_passes = [&](int k, int stations) {
                const double lo = Z[d + k], hi = Z[d + k + 1];
                for (int i = 0; i < stations; ++i) {
                    double t = lo + i * (hi - lo) / (stations - 1);
                    if (t > Z[N + d])
                        t = Z[N + d];
                    double C[3], Q[3] = {NAN, NAN, NAN}, tq = t;
                    if (gdx__NurbCurveEvalPoint(&ev, 0, t, C) != 0)
                        return false;
                    gdx__ProjectPointNurbCurve(0, W, C, t, 8, proj_tol, cos_tol, &tq, Q);
                    if (!(mth_DistanceSq(3, C, Q) <= tol2))
                        return false;
                }
                return true;
            };
            int f = 0;
            for (int k = 0; k < N - d; ++k) {
                if (flags.v[k] < 0)
                    continue;
                if (span_passes(k, S)) {
                    --flags.v[k];
                } else {
                    flags.v[k] = 1;
                    ++f;
                }
            }
            if (f == 0) {
                // Before the fit is accepted, every span, settled ones too, is checked at
                // stations eight times as dense: a fit passes between the stations above
                // only when it truly keeps tol there.
                for (int k = 0; k < N - d; ++k)
                    if (!span_passes(k, 8 * (S - 1) + 1)) {
                        flags.v[k] = 1;
                        ++f;
                    }
                if (f == 0)
                    return 0;
            }

            if (!rs.family && 3 * f >= 2 * (N - d)) {
                // More control points on computed knots.
                const long grown = (f == N - d && Y == 1) ? 2L * N : N + N / 2L;
                if (grown > INT_MAX / 16)
                    return bsp__NoMemory();
                st->N = static_cast<int>(grown);
                std::free(st->Z);
                st->Z = nullptr;
                st->knot_mode = 0;
                if (int frc = flags.Reset(st->N - d, st->N - d))
                    return frc;
            } else {
                // Knot refinement: every failed span split at its midpoint, both halves
                // flagged 1; the others keep their knots and flags. Built from the end.
                const int N2 = N + f;
                bsp__HeapDoubles Z2(bsp__AllocDoubles(static_cast<std::size_t>(N2) + d + 1));
                if (!Z2)
                    return bsp__NoMemory();
                SpanFlags f2;
                if (int frc = f2.Reserve(std::max(N2 - d, flags.cap)))
                    return frc;
                int pos = N2 + d;
                for (int q = d; q >= 0; --q)
                    Z2[pos--] = Z[N + q];
                int fi = N2 - d - 1;
                for (int k = N - d - 1; k >= 0; --k) {
                    const double left = Z[d + k], right = Z[d + k + 1];
                    if (flags.v[k] == 1) {
                        Z2[pos--] = 0.5 * (left + right);
                        Z2[pos--] = left;
                        f2.v[fi--] = 1;
                        f2.v[fi--] = 1;
                    } else {
                        Z2[pos--] = left;
                        f2.v[fi--] = flags.v[k];
                    }
                }
                for (int q = d - 1; q >= 0; --q)
                    Z2[pos--] = Z[q];
                std::free(st->Z);
                st->Z = Z2.release();
                st->N = N2;
                st->knot_mode = 1;
                std::swap(flags.v, f2.v);
                std::swap(flags.cap, f2.cap);
                if (rs.family && d > 5 && 4L * st->N > st->n) {
                    std::free(V);
                    V = nullptr;
                    base = 3 * st->N;
                }
            }
        } else if (rc == GDX_BADDATA || rc == GDX_SINGULAREQS || (!rs.family && rc == MTH_SINGULAREQS)) {
            const int spans = st->N - d;
            if (int frc = flags.Reserve(spans))
                return frc;
            int g = 0;
            for (int k = 0; k < spans; ++k)
                if (flags.v[k] == 1)
                    ++g;
            if (rc == GDX_SINGULAREQS)
                st->knot_mode = 1;
            if (st->Z == nullptr)
                st->knot_mode = 0;
            if (rc == GDX_BADDATA || 2 * g >= spans || st->Z == nullptr || V == nullptr) {
                const bool on_z = st->Z != nullptr && (rs.family || st->knot_mode == 1);
                const int rrc = on_z ? Resample(rs, st, st->Z, st->N + d + 1, base, &V)
                                     : Resample(rs, st, W->knots, W->num_of_knots, base, &V);
                if (rrc != 0)
                    return rrc;
            } else {
                if (int rrc = ResampleRuns(rs, st, flags, &V))
                    return rrc;
                st->knot_mode = 1;
            }
            base = st->n;
        } else {
            return rc;
        }
    }
    if (st->fit != nullptr) {
        mda_FreeMem(0, st->fit);
        st->fit = nullptr;
    }
    if (rs.family)
        return GDX_NOCONVERGE;
    return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
}
