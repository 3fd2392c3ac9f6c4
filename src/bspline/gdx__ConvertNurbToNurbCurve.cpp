// gdx__ConvertNurbToNurbCurve - a NURB curve at another degree: a copy, an exact degree
// elevation, or a refit within a tolerance, piece by piece between the break parameters.
#include <algorithm>
#include <climits>

#include "bsp_private.h"
#include "mth.h"

namespace {

// A record of the conversion, freed on every return unless released.
struct OwnedCurve {
    gdx_nurb_curve *rec = nullptr;
    OwnedCurve() = default;
    OwnedCurve(const OwnedCurve &) = delete;
    OwnedCurve &operator=(const OwnedCurve &) = delete;
    ~OwnedCurve()
    {
        if (rec != nullptr)
            mda_FreeMem(0, rec);
    }
    gdx_nurb_curve *Release()
    {
        gdx_nurb_curve *r = rec;
        rec = nullptr;
        return r;
    }
};

// The fitted pieces and the break array.
struct Pieces {
    gdx_nurb_curve **c = nullptr;
    int count = 0;
    double *breaks = nullptr;
    Pieces() = default;
    Pieces(const Pieces &) = delete;
    Pieces &operator=(const Pieces &) = delete;
    ~Pieces()
    {
        for (int i = 0; i < count; ++i)
            if (c[i] != nullptr)
                mda_FreeMem(0, c[i]);
        std::free(c);
        std::free(breaks);
    }
};

// Removes the degenerate spans of W: a span [c, x] between two knot runs of multiplicity
// at least p, shorter than 1e-8 of the range, whose end control points lie within
// 0.1 tol. The start run absorbs a degenerate span after it; otherwise the run that opens
// the span goes, and the span's points with it.
void RemoveDegenerateSpans(gdx_nurb_curve *W, double tol)
{
    const int p = W->degree;
    double *U = W->knots;
    double *P = W->ctrl_pts;
    const double eps = 1e-8 * (W->bounds[1] - W->bounds[0]);
    int j = p, v = p + 1;
    auto erase_knots = [&](int from, int cnt) {
        std::memmove(U + from, U + from + cnt, sizeof(double) * static_cast<std::size_t>(W->num_of_knots - from - cnt));
        W->num_of_knots -= cnt;
    };
    auto erase_points = [&](int from, int cnt) {
        std::memmove(P + 4 * from, P + 4 * (from + cnt),
                     sizeof(double) * 4 * static_cast<std::size_t>(W->num_of_ctrl_pts - from - cnt));
        W->num_of_ctrl_pts -= cnt;
    };
    // The last index of the knot run that starts at i.
    auto run_end = [&](int i) {
        while (i + 1 < W->num_of_knots && U[i + 1] == U[i])
            ++i;
        return i;
    };
    // Each step moves past a run or removes one: the walk ends.
    while (W->num_of_knots > 2 * (p + 1) && j < W->num_of_knots - 1) {
        const int nk = W->num_of_knots;
        const int k = run_end(j + 1);
        const int w = k - j;
        if (w < p) {
            // Past the runs below multiplicity p: the next run of multiplicity p or more
            // becomes the current run without a comparison.
            int idx = k;
            while (idx < nk - 1) {
                const int e = run_end(idx + 1);
                if (e - idx >= p) {
                    j = e;
                    v = e - idx;
                    break;
                }
                idx = e;
            }
            if (idx >= nk - 1)
                break;
            continue;
        }
        const bool end_run = k == nk - 1;
        double a[3], b[3];
        gdx__GetNurbCtrlPoint(W, std::max(0, j - v), a);
        gdx__GetNurbCtrlPoint(W, j, b);
        if (U[k] - U[j] <= eps && mth_Distance(3, a, b) <= 0.1 * tol) {
            if (j == p) {
                erase_knots(j + 1, w);
                erase_points(1, w);
            } else {
                erase_knots(j - v + 1, v);
                erase_points(j - v, v);
                j = k - v;
                v = w;
            }
        } else {
            j = k;
            v = w;
        }
        if (end_run)
            break;
    }
}

} // namespace

int gdx__ConvertNurbToNurbCurve(int flags, int model, const gdx_nurb_curve *curve, double tol, int limit, int degree,
                                void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (flags & GDX_STORE)
        *static_cast<db_ptr *>(out) = MDA_NULL_PTR;
    else
        *static_cast<void **>(out) = nullptr;
    if (int rc = bsp__CheckCurve(curve))
        return rc;
    if (degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    if (degree < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const bool keep_rational = (flags & GDX_KEEP_RATIONAL) != 0;
    const int d = degree;
    if (curve->degree > d && curve->rational && keep_rational)
        return mpm_IssueMessage(0, GDX_NORAT, MPM_ERROR);

    // The working curve over the bounds.
    const double pnt_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    OwnedCurve sub;
    const gdx_nurb_curve *W = curve;
    if (curve->bounds[0] != curve->knots[0] || curve->bounds[1] != curve->knots[curve->num_of_knots - 1]) {
        if (int rc = gdx_ExtractNurbSubCurve(0, model, curve, curve->bounds[0], curve->bounds[1], pnt_tol, &sub.rec))
            return rc;
        sub.rec->bounds[0] = sub.rec->knots[0];
        sub.rec->bounds[1] = sub.rec->knots[sub.rec->num_of_knots - 1];
        W = sub.rec;
    }

    // Same or higher degree, keeping the weights: the curve itself, raised as needed.
    if (d >= W->degree && (!W->rational || keep_rational)) {
        OwnedCurve result;
        if (sub.rec != nullptr)
            result.rec = sub.Release();
        else if (int rc = gdx__CopyNurbCurveRecord(0, model, curve, &result.rec))
            return rc;
        while (result.rec->degree < d)
            if (int rc = gdx_ElevateNurbCurveDegree(0, result.rec))
                return rc;
        return bsp__HandBack(flags, result.Release(), out);
    }

    // The chordal polyline.
    if (d == 1 && flags == 0) {
        gdx_nurb_curve *line = nullptr;
        if (int rc = gdx__NurbCurveToLinearNurb(0, model, W, tol, &line))
            return rc;
        *static_cast<void **>(out) = line;
        return 0;
    }

    // The refit. The settings of the loop.
    const int p = W->degree;
    const int m = std::max(p, d);
    int e = (p - d > 1 && d < 3) ? 2 : 1;
    if (W->rational)
        ++e;
    if (0.099 * tol <= pnt_tol)
        ++e;
    const int stations = std::min(m % 2 == 0 ? m + 1 : m + 2, 7);
    OwnedCurve work;
    if (sub.rec != nullptr) {
        work.rec = sub.Release();
    } else if (int rc = gdx__CopyNurbCurveRecord(0, model, curve, &work.rec)) {
        return rc;
    }
    {
        int changed = 0;
        if (int rc = gdx__ReparmNurbCurveByPolygon(0, work.rec, &changed))
            return rc;
    }
    if (work.rec->num_of_knots > 2 * (p + 1))
        RemoveDegenerateSpans(work.rec, tol);
    W = work.rec;

    // The pieces between the break parameters.
    Pieces pieces;
    int nb = 0;
    if (int rc = gdx__NurbCurveBreakParms(0, W, pnt_tol, &pieces.breaks, &nb))
        return rc;
    const int K = nb + 1;
    pieces.c = static_cast<gdx_nurb_curve **>(gdx__HeapAlloc(sizeof(gdx_nurb_curve *) * static_cast<std::size_t>(K)));
    if (pieces.c == nullptr)
        return bsp__NoMemory();
    const double *U = W->knots;
    const int nk = W->num_of_knots;
    const double knot_tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    for (int piece = 0; piece < K; ++piece) {
        const double a = piece == 0 ? U[0] : pieces.breaks[piece - 1];
        const double b = piece == K - 1 ? U[nk - 1] : pieces.breaks[piece];
        // A piece without length (breaks closer than KNOT_TOL) is left out: its
        // neighbours meet there.
        if (!(b - a > knot_tol))
            continue;
        // The distinct knot spans of [a, b].
        int i = p;
        while (i < nk - 1 && U[i] < a)
            ++i;
        int s = 0;
        for (double c = a; c < b && i < nk - 1;) {
            while (i + 1 < nk && U[i + 1] == c)
                ++i;
            ++i;
            ++s;
            c = U[i];
        }
        s = std::max(s, 1);
        long n = static_cast<long>(s) * (3L * p + 4L * e);
        const long N = s + s / 10 + 3L * e + d;
        while (n <= N + 5)
            n = 3 * n / 2;
        if (n > INT_MAX / 8 || N > INT_MAX / 16)
            return bsp__NoMemory();

        bsp__RefitState st;
        st.n = static_cast<int>(n);
        st.N = static_cast<int>(N);
        if (int rc = gdx__RefitSampleParms(0, U, nk, a, b, &st.U, &st.n))
            return rc;
        const bsp__RefitSettings rs{W, a, b, d, stations, tol, limit, model, false};
        const int rc = bsp__RefitLoop(rs, &st);
        if (rc == 0) {
            pieces.c[pieces.count++] = st.fit;
            st.fit = nullptr;
        }
        bsp__FreeRefitState(&st);
        if (rc != 0)
            return rc;
    }
    if (pieces.count == 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    OwnedCurve result;
    if (pieces.count == 1) {
        result.rec = pieces.c[0];
        pieces.c[0] = nullptr;
    } else if (int rc = gdx_JoinNurbCurves(0, model, pieces.count, pieces.c, pnt_tol, &result.rec)) {
        return rc;
    }
    if (int rc = gdx__SetNurbCurvePlanar(0, result.rec, gdx__Tol(&gdx_TolRecord::COPLANAR_TOL)))
        return rc;
    gdx__SetNurbCurveClosed(0, result.rec, tol);
    mda_SetOrigPtr(1, result.rec, curve->header.origin);
    return bsp__HandBack(flags, result.Release(), out);
}
