// gdx__CurveTurnBreakParms - the parameters where the chord polygon through a curve's
// segment ends turns: sharp joints and the ends of straight stretches.
#include <vector>

#include "gdx_props_private.h"
#include "mda_lock.h"

// Walks the inner vertices and compares the chords on either side. The first and last vertices are
// not reported, and u supplies the parameter of each vertex.
int gdx__PolygonTurnParms(int n, const double (*P)[3], const double *u, double cos_limit, double **out, int *count)
{
    *out = nullptr;
    *count = 0;
    std::vector<double> found;
    auto report = [&](double v) {
        // A joint reported as a turn can start the straight stretch that follows it.
        if (found.empty() || found.back() != v)
            found.push_back(v);
    };
    if (n > 2) {
        const double collinear = gdx__Tol(&gdx_TolRecord::COLLINEAR_TOL);
        // The number of collinear joints in an unbroken run just before the current one.
        int r = 0;
        for (int t = 1; t <= n - 2; ++t) {
            double c0[3], c1[3];
            mth_Sub(3, P[t], P[t - 1], c0);
            mth_Sub(3, P[t + 1], P[t], c1);
            const double cos = mth_CosAngle(c0, c1, 3);
            if (cos > 0.0 && std::fabs(1.0 - cos) <= collinear) {
                ++r;
                // The run reaches the end of the polygon, so no turn will follow to report its
                // start. With n = 5 and joints 2 and 3 collinear, t = 3 and r = 2 give vertex 1.
                if (t == n - 2 && r > 1 && t - r > 0)
                    report(u[t - r]);
                continue;
            }
            // After at most one collinear joint there is no straight stretch to mark, so the turn
            // must be sharp enough to count.
            if (r < 2) {
                if (cos < cos_limit)
                    report(u[t]);
            } else {
                // After a longer run both ends are reported, however slight the turn. With joints
                // 2 and 3 collinear and a turn at t = 4, these are vertices 1 and 4. Vertex 0 is
                // left out as the start of the curve.
                if (t - r - 1 > 0)
                    report(u[t - r - 1]);
                report(u[t]);
            }
            r = 0;
        }
    }
    return gdx__HandBackList(found.data(), static_cast<int>(found.size()), out, count);
}

namespace {
// The parameters of the segment ends of a curve record, ascending, over its range.
int SegmentEnds(const void *record, std::vector<double> &t)
{
    switch (gdx_RecordType(record)) {
    case GDX_NURB_CURVE: {
        const auto *rec = static_cast<const gdx_nurb_curve *>(record);
        if (rec->knots == nullptr)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        // Starting from the lower bound and accepting only larger knots below the upper one
        // removes repeats. Knots 0, 0, 0, 1, 1, 2, 2, 2 with bounds [0, 2] give 0, 1, 2.
        t.push_back(rec->bounds[0]);
        for (int k = 0; k < rec->num_of_knots; ++k)
            if (rec->knots[k] > t.back() && rec->knots[k] < rec->bounds[1])
                t.push_back(rec->knots[k]);
        t.push_back(rec->bounds[1]);
        return 0;
    }
    case GDX_SPLINE_CURVE: {
        const auto *rec = static_cast<const gdx_spline_curve *>(record);
        if (rec->t == nullptr || rec->nsegs < 1)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        t.assign(rec->t, rec->t + rec->nsegs + 1);
        return 0;
    }
    case GDX_POLYLINE: {
        const auto *rec = static_cast<const gdx_polyline *>(record);
        // Vertex k of a polyline lies at parameter k.
        for (int k = 0; k < rec->num_of_pnts; ++k)
            t.push_back(k);
        return 0;
    }
    default:
        // The chord polygon of the other types comes from the curve approximation, which
        // this build does not have yet.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    }
}
} // namespace

// Reads the segment ends from the record, evaluates the curve there and passes the points to
// gdx__PolygonTurnParms. On success the caller owns the returned list.
int gdx__CurveTurnBreakParms(int flags, db_ptr curve, double cos_limit, double **parms, int *count)
{
    *parms = nullptr;
    *count = 0;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    std::vector<double> t;
    int status = SegmentEnds(record, t);
    // The lock is released before the status is tested, so a failed read takes the same way out.
    // The evaluations below use the handle, not the record.
    status = lock.Release(status, 0, "gdx__CurveTurnBreakParms", __LINE__);
    if (status)
        return status;
    gdx_CurveRange r;
    if (int s = gdx_GetCurveRange(0, curve, r))
        return s;
    const int n = static_cast<int>(t.size());
    std::vector<double> pts(3 * t.size()), u(t.size());
    for (int k = 0; k < n; ++k) {
        if (int s = gdx_EvalCurveDerivs(0, curve, t[k], 0, reinterpret_cast<double(*)[3]>(&pts[3 * k])))
            return s;
        // The polygon test receives parameters scaled to [0, 1]. A range without length gives 0
        // and avoids a division by zero.
        u[k] = r[1] > r[0] ? (t[k] - r[0]) / (r[1] - r[0]) : 0.0;
    }
    double *list = nullptr;
    int found = 0;
    if (int s = gdx__PolygonTurnParms(n, reinterpret_cast<const double(*)[3]>(pts.data()), u.data(), cos_limit,
                                      &list, &found))
        return s;
    // Values return to the curve's own range unless the caller asked for normalised ones. In a
    // range [2, 6], parameter 3 was scaled to 0.25 and comes back as 0.25 * 4 + 2 = 3.
    if (!(flags & GDX_NORMALISED))
        for (int k = 0; k < found; ++k)
            list[k] = list[k] * (r[1] - r[0]) + r[0];
    *parms = list;
    *count = found;
    return 0;
}
