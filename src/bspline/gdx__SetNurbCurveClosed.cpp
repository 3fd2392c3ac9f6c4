// gdx__SetNurbCurveClosed - the closed flag of a NURB curve from the distance of its
// range ends; on request the ends are made to coincide.
#include "bsp_private.h"
#include "gdx_eval_private.h"

namespace {
// The Euclidean point of a homogeneous control point.
void euclid(const gdx_nurb_curve *rec, const double *h, double out[3])
{
    const double w = rec->rational ? h[3] : 1.0;
    for (int c = 0; c < 3; ++c)
        out[c] = h[c] / w;
}
// The first and last control points moved onto the mid-point of the two ends, their
// weights kept.
void snap_ends(gdx_nurb_curve *rec)
{
    double *first = rec->ctrl_pts;
    double *last = rec->ctrl_pts + 4 * (rec->num_of_ctrl_pts - 1);
    double a[3], b[3];
    euclid(rec, first, a);
    euclid(rec, last, b);
    const double w0 = rec->rational ? first[3] : 1.0;
    const double wn = rec->rational ? last[3] : 1.0;
    for (int c = 0; c < 3; ++c) {
        const double m = 0.5 * (a[c] + b[c]);
        first[c] = w0 * m;
        last[c] = wn * m;
    }
}
} // namespace

int gdx__SetNurbCurveClosed(int flags, gdx_nurb_curve *rec, double tol)
{
    if (int rc = bsp__CheckCurve(rec))
        return rc;
    const int N = rec->num_of_ctrl_pts;
    const int K = rec->num_of_knots;
    if (N <= 2) {
        rec->closed = 0;
        return 0;
    }
    // The end control points are the range ends only on a clamped knot range (an
    // unclamped vector whose periodic flag was not set is evaluated too).
    const bool direct = !rec->periodic && bsp__IsClamped(rec->knots, K, rec->degree) &&
                        rec->knots[0] == rec->bounds[0] && rec->knots[K - 1] == rec->bounds[1];
    double a[3], b[3];
    if (direct) {
        euclid(rec, rec->ctrl_pts, a);
        euclid(rec, rec->ctrl_pts + 4 * (N - 1), b);
    } else {
        double da[1][3], db[1][3];
        if (int rc = gdx__EvalNurbCurve(0, rec, rec->bounds[0], 0, da))
            return rc;
        if (int rc = gdx__EvalNurbCurve(0, rec, rec->bounds[1], 0, db))
            return rc;
        std::memcpy(a, da[0], sizeof a);
        std::memcpy(b, db[0], sizeof b);
    }
    const double d2 = mth_DistanceSq(3, a, b);
    rec->closed = d2 <= tol * tol ? 1 : 0;
    if (!(flags & GDX_SNAP_CLOSED_ENDS) || !rec->closed || d2 == 0.0)
        return 0;
    if (direct) {
        snap_ends(rec);
        return 0;
    }
    // The piece over the range, with its ends snapped, replaces the record's data.
    gdx_nurb_curve *sub = nullptr;
    if (int rc = gdx_ExtractNurbSubCurve(0, bsp__RecordModel(rec), rec, rec->bounds[0], rec->bounds[1], tol, &sub))
        return rc;
    snap_ends(sub);
    const int rc = bsp__SetCurveArrays(rec, sub->knots, sub->num_of_knots, sub->ctrl_pts, sub->num_of_ctrl_pts);
    if (rc == 0) {
        rec->bounds[0] = sub->bounds[0];
        rec->bounds[1] = sub->bounds[1];
        rec->periodic = sub->periodic;
        rec->planar = sub->planar;
        rec->xy_planar = sub->xy_planar;
        std::memcpy(rec->plane_normal, sub->plane_normal, sizeof rec->plane_normal);
    }
    mda_FreeMem(0, sub);
    return rc;
}
