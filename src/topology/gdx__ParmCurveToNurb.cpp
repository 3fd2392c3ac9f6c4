// gdx__ParmCurveToNurb - a piece of a parameter curve as a stored quadratic NURB curve in
// the surface's parameter space, kept inside the surface range.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bsp.h"
#include "gcv.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
// Deletes a stored temporary on every path.
struct StoredTemp {
    // Null means there is nothing to delete. The destructor has no way to report a failed
    // deletion, so that status is dropped.
    db_ptr handle = MDA_NULL_PTR;
    ~StoredTemp()
    {
        if (handle != MDA_NULL_PTR)
            gdx_DeleteEntityTree(0, handle);
    }
};

// The points of the piece: the vertices of a polyline, else a fine approximation in a
// workspace of its own. *points is a malloc array the caller frees.
int piece_points(db_ptr piece, double (**points)[3], int *count)
{
    *points = nullptr;
    *count = 0;
    // A polyline's vertices are copied out because the lock ends on return. With no vertices,
    // *points stays null and the count stays 0, which the caller later rejects as too few points.
    if (gdx_TypeCode(mda_GetEntityTF(piece)) == GDX_POLYLINE) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, piece, &record))
            return status;
        const auto *poly = static_cast<const gdx_polyline *>(record);
        const int n = poly->num_of_pnts;
        if (n > 0) {
            *points = static_cast<double(*)[3]>(std::malloc(sizeof(double[3]) * static_cast<std::size_t>(n)));
            if (*points == nullptr)
                return lock.Release(mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL));
            std::memcpy(*points, poly->points, sizeof(double[3]) * static_cast<std::size_t>(n));
        }
        *count = n;
        return lock.Release(0);
    }
    eam_Desc desc;
    gdx__ApproxListSpec(0, &desc);
    if (int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 500, 300, 0, &desc))
        return status;
    // From here on each step runs only if the earlier ones succeeded, and no step returns early,
    // so the workspace opened above is freed on every path.
    int status = gdx_SetApproxAuxFlag(0);
    if (status == 0)
        status = gdx_SetApproxMethod(2);
    // Ten times finer than the tolerance of the later fit, so that the sampling error takes up
    // little of it.
    if (status == 0)
        status = gdx_SetApproxTolerance(gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL) * 0.1);
    if (status == 0)
        status = gdx__ApproxCurveEntity(0, piece);
    if (status == 0) {
        // The count and the points have to be read before the workspace is freed. Asking for at
        // least one element keeps a zero-size malloc, which may return null, from looking like
        // lack of memory.
        const int n = gdx_ApproxWorkspaceStack->num_points;
        *points = static_cast<double(*)[3]>(std::malloc(sizeof(double[3]) * static_cast<std::size_t>(std::max(n, 1))));
        if (*points == nullptr)
            status = mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        else {
            gdx__CopyApproxPoints(0, *points);
            *count = n;
        }
    }
    gdx_FreeApproxWorkspace();
    return status;
}
} // namespace

// Pulls interior control points back so that the curve stays within range, given as low and high
// u, then low and high v. Each control point and its two neighbours are treated, one coordinate at
// a time, as a quadratic Bezier span, and a point outside the range is moved only if that span
// reaches the bound. Weights are divided out and multiplied back, so they must not be zero. Points
// are handled in order, so each sees its predecessor already adjusted.
void gdx__ContainQuadraticInRange(gdx_nurb_curve *curve, const double range[4])
{
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    for (int i = 1; i + 1 < curve->num_of_ctrl_pts; ++i)
        for (int c = 0; c < 2; ++c) {
            double *p1 = curve->ctrl_pts + 4 * i;
            const double w1 = p1[3];
            const double x0 = curve->ctrl_pts[4 * (i - 1) + c] / curve->ctrl_pts[4 * (i - 1) + 3];
            const double x2 = curve->ctrl_pts[4 * (i + 1) + c] / curve->ctrl_pts[4 * (i + 1) + 3];
            double x1 = p1[c] / w1;
            const double lo = range[2 * c], hi = range[2 * c + 1];
            if (x1 >= lo && x1 <= hi)
                continue;
            const bool below = x1 < lo;
            const double b = below ? lo : hi;
            const double A = 2.0 * x1 - x0 - x2;
            const double B = 2.0 * (x0 - x1);
            // Setting the span equal to b gives A t² + B t + (b - x0) = 0. No real root means that
            // the span never touches the bound, and the control point may stay outside: x0 = x2 =
            // 1, x1 = -0.5, b = 0 gives 9 - 12 = -3, and the lowest value is 0.25.
            if (!(B * B - 4.0 * A * (b - x0) >= 0.0 && std::fabs(A) > zero_tol))
                continue;
            const double t = -B / (2.0 * A);
            // With its turning point outside the span the coordinate runs one way only, so the
            // control point is simply placed on the bound.
            if (!(t > 0.0 && t < 1.0)) {
                x1 = b;
            } else {
                // x1 enters the span with weight 2t(1 - t), so dividing the overshoot by it gives
                // the needed shift, plus one percent. For x0 = x2 = 1, x1 = -2, b = 0, t is 0.5,
                // the overshoot 0.5 and e 1.01; x1 becomes -0.99 and the lowest value 0.005.
                const double e = 1.01 * std::fabs((1 - t) * (1 - t) * x0 + 2 * t * (1 - t) * x1 + t * t * x2 - b) /
                                 (2 * t * (1 - t));
                x1 = below ? x1 + e : x1 - e;
                const bool crossed = below ? x1 > b : x1 < b;
                // The shift must not carry the point past the bound. If a neighbour lies on the
                // bound, a control point beyond it would pull the span outside right there.
                if (crossed || x0 == b || x2 == b)
                    x1 = b;
            }
            p1[c] = x1 * w1;
        }
}

// Turns the piece into points, clamps and thins them, fits a curve and stores it. *out is null
// until the curve has been stored, so a failure after the first check leaves it null.
int gdx__ParmCurveToNurb(int, int model, db_ptr parm_curve, db_ptr surface, double t0, double t1, db_ptr *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *out = MDA_NULL_PTR;
    const double pspt = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    gdx_CurveRange crange;
    gdx_SurfRange srange;
    if (int status = gdx_GetCurveRange(0, parm_curve, crange))
        return status;
    if (int status = gdx_GetSurfaceRange(0, surface, srange))
        return status;
    StoredTemp sub;
    db_ptr piece = parm_curve;
    // An exact match with the curve's own range uses the curve directly; otherwise a temporary
    // piece is stored, which sub deletes on return.
    if (t0 != crange[0] || t1 != crange[1]) {
        if (int status = gdx_ExtractSubCurve(GDX_CONV_STORE, parm_curve, model, t0, t1, pspt, &sub.handle))
            return status;
        piece = sub.handle;
    }
    double(*raw)[3] = nullptr;
    int n = 0;
    if (int status = piece_points(piece, &raw, &n)) {
        std::free(raw);
        return status;
    }
    struct Freer {
        double (*p)[3];
        ~Freer() { std::free(p); }
    } freer{raw};
    // Clamp into the range, then drop points that repeat their predecessor (the last
    // point replaces its predecessor instead; two points always stay).
    int kept = 0;
    // Thins the array in place: kept never exceeds i, so no point is overwritten before it has
    // been read.
    for (int i = 0; i < n; ++i) {
        raw[i][0] = std::clamp(raw[i][0], srange[0], srange[1]);
        raw[i][1] = std::clamp(raw[i][1], srange[2], srange[3]);
        raw[i][2] = 0.0;
        if (kept > 0) {
            // Measured from the last kept point, not the previous raw one, so a run of tiny steps
            // still yields a point once their sum exceeds pspt.
            const double du = raw[i][0] - raw[kept - 1][0], dv = raw[i][1] - raw[kept - 1][1];
            if (std::sqrt(du * du + dv * dv) <= pspt) {
                if (i == n - 1 && kept > 1)
                    std::memcpy(raw[kept - 1], raw[i], sizeof raw[i]);
                else if (i == n - 1)
                    std::memcpy(raw[kept++], raw[i], sizeof raw[i]);
                continue;
            }
        }
        std::memcpy(raw[kept++], raw[i], sizeof raw[i]);
    }
    if (kept < 2)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_nurb_curve *curve = nullptr;
    // The segment between two clamped points cannot leave the rectangular range, so only the
    // fitted curve needs containing.
    if (kept == 2) {
        if (int status = gdx_MakeNurbLine(0, model, raw[0], raw[1], &curve))
            return status;
    } else {
        int status = gdx__FitNurbCurve(0, model, &raw[0][0], kept, 3, nullptr, nullptr, 0, pspt, &curve);
        if (status != 0)
            return status == GDX_NOMEMORY || status == GDX_BADDATA ? status : mpm_IssueMessage(0, status, MPM_ERROR);
        gdx__ContainQuadraticInRange(curve, srange);
    }
    // The new curve is put on the interval t0 to t1, matching the bounds set below, so it covers
    // the same parameters as the piece it replaces.
    if (int status = gdx__ReparmNurbCurveKnots(0, curve, t0, t1)) {
        mda_FreeMem(0, curve);
        return status;
    }
    curve->bounds[0] = t0;
    curve->bounds[1] = t1;
    db_ptr handle = MDA_NULL_PTR;
    // Until the add succeeds the record still belongs to this function and must be freed here.
    if (int status = mda_AddEntity(0, curve, &handle)) {
        mda_FreeMem(0, curve);
        return status;
    }
    *out = handle;
    return 0;
}
