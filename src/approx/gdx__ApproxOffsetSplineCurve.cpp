// gdx__ApproxOffsetSplineCurve - the linear approximation of the offset of a spline
// curve over a piece of its break-point range: a fixed number of points evenly spaced
// in the parameter, or segment by segment through gdx__ApproxOffsetSplineSegs.
#include <algorithm>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"

namespace {

// The segment that holds u, searched forward from seg.
int SegmentOf(const gdx_spline_curve *rec, double u, int seg)
{
    while (seg < rec->nsegs - 1 && u > rec->t[seg + 1])
        ++seg;
    return seg;
}

} // namespace

int gdx__ApproxOffsetSplineSegs(const gdx_spline_curve *rec, const double normal[3], double distance, double lo,
                                double hi)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (int status = gdx__ApproxEnsureCapacity(0, 2))
        return status;
    const gdx__ChainStartGuard keep(ws, false);
    const double *t = rec->t;
    const double range[2] = {lo, hi};
    // The gap that counts: the chord tolerance, or the point tolerance under the count
    // methods, whose tolerance may be 0.
    const double gap = ws->tolerance > 0.0 ? ws->tolerance : gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const int first = SegmentOf(rec, lo, 0);
    double p[3];
    gdx__OffsetConicFormPoint(rec->xyz_coefs[first], rec->degree, GDX_CONIC_POLYNOMIAL, normal, distance,
                              lo - t[first], p);
    if (int status = gdx__ApproxAddCurvePoint(p, 0.0, lo, range[0], range[1]))
        return status;
    for (int i = first; i < rec->nsegs && (i == first || t[i] < hi); ++i) {
        const double a = std::max(lo, t[i]), b = std::min(hi, t[i + 1]);
        if (i > first) {
            // Where the offset does not go on from the last point (the base jumps or its
            // tangent turns at the break), the segment's start is written and the gap
            // becomes a straight jump.
            gdx__OffsetConicFormPoint(rec->xyz_coefs[i], rec->degree, GDX_CONIC_POLYNOMIAL, normal, distance, 0.0,
                                      p);
            const double *last = ws->points[ws->num_points - 1];
            const double d[3] = {p[0] - last[0], p[1] - last[1], p[2] - last[2]};
            if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > gap * gap) {
                if (int status = gdx__ApproxAddCurvePoint(p, 0.0, t[i], range[0], range[1]))
                    return status;
                mpm_IssueMessage(0, GDX_DISCONTINUOUS, MPM_WARNING, i, i + 1);
            }
        }
        if (int status = gdx__ApproxOffsetSpan(rec->xyz_coefs[i], rec->degree, a - t[i], b - t[i], t[i], range,
                                               GDX_CONIC_POLYNOMIAL, normal, distance))
            return status;
    }
    return 0;
}

int gdx__ApproxOffsetSplineCurve(int /*flags*/, const gdx_spline_curve *rec, const double normal[3],
                                 double distance, double t0, double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (rec == nullptr || rec->degree < 0 || rec->degree > GDX_MAX_DEG || rec->order != rec->degree + 1 ||
        !gdx__SplineCurveShapeOk(rec))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double *t = rec->t;
    const double lo = std::max(t0, t[0]), hi = std::min(t1, t[rec->nsegs]);
    if (!(lo <= hi))
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    if (!(ws->method == GDX_NUM_OF_POINTS || (ws->method == GDX_NUM_OF_POINTS_OR_LINEAR && rec->degree >= 2)))
        return gdx__ApproxOffsetSplineSegs(rec, normal, distance, lo, hi);

    const int n = ws->settings->num_u_points < 2 ? 2 : ws->settings->num_u_points;
    if (int status = gdx__ApproxEnsureCapacity(0, n))
        return status;
    int seg = 0;
    for (int i = 0; i < n; ++i) {
        const double s = i == n - 1 ? 1.0 : static_cast<double>(i) / (n - 1);
        const double u = i == 0 ? lo : i == n - 1 ? hi : lo + s * (hi - lo);
        seg = SegmentOf(rec, u, seg);
        double p[3];
        gdx__OffsetConicFormPoint(rec->xyz_coefs[seg], rec->degree, GDX_CONIC_POLYNOMIAL, normal, distance,
                                  u - t[seg], p);
        if (int status = gdx__ApproxPutCurvePoint(p, s, 0.0, 1.0))
            return status;
    }
    return 0;
}
