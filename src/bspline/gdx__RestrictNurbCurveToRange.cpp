// gdx__RestrictNurbCurveToRange - cuts a NURB curve's knot vector at range ends that lie
// at knots of multiplicity at least the degree, at empty end spans, or outside the
// domain.
#include "bsp_private.h"

namespace {
// A working curve record in an independent block (no model), freed on every path.
struct TempCurve {
    gdx_nurb_curve *rec = nullptr;
    ~TempCurve()
    {
        if (rec != nullptr)
            mda_FreeMem(0, rec);
    }
};
} // namespace

int gdx__RestrictNurbCurveToRange(int, gdx_nurb_curve *rec, int *modified)
{
    if (modified != nullptr)
        *modified = 0;
    if (int rc = bsp__CheckCurve(rec))
        return rc;
    const int p = rec->degree;
    if (!(rec->bounds[0] < rec->bounds[1]))
        return GDX_BADDATA;
    int changed = 0;
    // A range given as the outer knots of an unclamped curve (as hosts pass it) means the
    // whole domain: the curve is clamped and kept.
    if (!bsp__IsClamped(rec->knots, rec->num_of_knots, p) && rec->bounds[0] == rec->knots[0] &&
        rec->bounds[1] == rec->knots[rec->num_of_knots - 1]) {
        if (int rc = gdx__ClampNurbCurve(0, rec))
            return rc;
        rec->bounds[0] = rec->knots[p];
        rec->bounds[1] = rec->knots[rec->num_of_ctrl_pts];
        changed = 1;
    }
    const int K = rec->num_of_knots;
    const int N = rec->num_of_ctrl_pts;
    const double s0 = rec->bounds[0];
    const double s1 = rec->bounds[1];
    bsp__RangeCut cut;
    if (int rc = bsp__AnalyseRangeCut(rec->knots, K, p, s0, s1, &cut)) {
        if (modified != nullptr)
            *modified = changed;
        return rc;
    }
    if (!cut.start && !cut.end) {
        if (modified != nullptr)
            *modified = changed;
        return 0;
    }

    // The knots and points with a span put in front or behind where the range reaches
    // beyond the domain (the curve on the old domain is unchanged).
    bsp__HeapDoubles W(bsp__AllocDoubles(static_cast<std::size_t>(K + 2)));
    bsp__HeapDoubles Q(bsp__AllocDoubles(4 * static_cast<std::size_t>(N + 2)));
    if (!W || !Q)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    const double *U = rec->knots;
    const double *P = rec->ctrl_pts;
    int e = cut.e, f = cut.f, k = 0, n = 0;
    if (cut.lo < p) {
        W[k++] = U[0];
        std::memcpy(Q.get(), P, sizeof(double) * 4);
        ++n;
        if (U[0] == s0)
            ++e;
    }
    std::memcpy(W.get() + k, U, sizeof(double) * static_cast<std::size_t>(K));
    std::memcpy(Q.get() + 4 * n, P, sizeof(double) * 4 * static_cast<std::size_t>(N));
    k += K;
    n += N;
    if (cut.hi > N) {
        W[k++] = U[K - 1];
        std::memcpy(Q.get() + 4 * n, P + 4 * (N - 1), sizeof(double) * 4);
        ++n;
        if (U[K - 1] == s1)
            ++f;
    }

    TempCurve tmp;
    if (int rc = mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(gdx_nurb_curve)), &tmp.rec))
        return rc;
    tmp.rec->header.tf = gdx_MakeTF(GDX_NURB_CURVE);
    tmp.rec->degree = p;
    tmp.rec->order = p + 1;
    tmp.rec->rational = 1;
    if (int rc = bsp__SetCurveArrays(tmp.rec, W.get(), k, Q.get(), n))
        return rc;
    tmp.rec->bounds[0] = s0;
    tmp.rec->bounds[1] = s1;
    if (e > 0 && e < p) {
        if (int rc = gdx__InsertNurbCurveKnot(0, tmp.rec, s0, p - e, nullptr))
            return rc;
        e = p;
    }
    if (f > 0 && f < p) {
        if (int rc = gdx__InsertNurbCurveKnot(0, tmp.rec, s1, p - f, nullptr))
            return rc;
        f = p;
    }
    int H = 0, G = 0;
    bsp__RangeCutIndices(tmp.rec->knots, tmp.rec->num_of_knots, p, s0, e, s1, f, &H, &G);
    if (G - H - p < p + 1)
        return GDX_BADDATA; // nothing of a curve would be left
    if (int rc = bsp__SetCurveArrays(rec, tmp.rec->knots + H, G - H + 1, tmp.rec->ctrl_pts + 4 * H, G - H - p))
        return rc;
    if (e >= p && f >= p)
        rec->periodic = 0;
    if (modified != nullptr)
        *modified = 1;
    return 0;
}
