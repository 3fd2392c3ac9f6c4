// gdx__LsqFitNurbCurve - least-squares NURB curve fit with interpolated ends.
#include <vector>

#include "bsp_private.h"
#include "mth.h"

namespace {

// Fits a NURB curve to a row of points by least squares. The steps build on each other: the plane
// test settles whether two or three coordinates are fitted, the parameters come from those points,
// and averaged or evenly spaced knots come from the parameters. SpansHoldParams then checks knots
// against parameters before the system is solved. The record is owned by a guard that frees it on
// a failed return, and the caller receives it only at the end.
struct FreeRecord {
    void operator()(gdx_nurb_curve *rec) const { mda_FreeMem(0, rec); }
};

// Every span of the knots k ... N - 1 (distinct values) holds a parameter strictly
// inside, and the second-to-last parameter lies at or after the last interior knot.
bool SpansHoldParams(const double *U, int N, int k, const double *t, int M)
{
    const int d = k - 1;
    double prev = U[d];
    int j = 0;
    bool any = false;
    double last = prev;
    for (int i = k; i <= N - 1; ++i) {
        // Repeats of an interior knot are skipped, but the first interior knot is tested even if
        // it equals U[d]. No parameter fits between equal values, so such a vector is rejected.
        if (any && U[i] == last)
            continue;
        const double u = U[i];
        while (j < M && t[j] <= prev)
            ++j;
        // For parameters 0, 0.2, 0.6, 1 and one interior knot 0.5, the walk skips 0 and accepts
        // 0.2. The final test then finds 0.6 at or after 0.5.
        if (j >= M || t[j] >= u)
            return false;
        prev = u;
        last = u;
        any = true;
    }
    return !any || t[M - 2] >= last;
}

} // namespace

int gdx__LsqFitNurbCurve(int flags, const double *points, int count, int dim, double **params, int param_mode,
                         double **knots, int knot_mode, int nctrl, int order, double tol, int model,
                         gdx_nurb_curve **curve)
{
    *curve = nullptr;
    // Unless the caller supplies the array, the pointer is an output and is cleared before the
    // argument checks, so a rejected call leaves null there.
    if (param_mode != 1)
        *params = nullptr;
    if (knot_mode != 1)
        *knots = nullptr;
    // Together these limits give count > nctrl >= order >= 2, hence at least three points, which
    // keeps the index M - 2 in SpansHoldParams valid.
    if (order < 2 || order > GDX_MAX_DEG + 1 || order > nctrl || nctrl >= count || (dim != 2 && dim != 3) ||
        points == nullptr)
        return GDX_BADDATA;
    if ((param_mode == 1 && (params == nullptr || *params == nullptr)) || (knot_mode == 1 && *knots == nullptr))
        return GDX_BADDATA;
    const int M = count, N = nctrl, k = order, d = order - 1;

    gdx_nurb_curve *raw = nullptr;
    if (int rc = bsp__NewCurve(model, d, N + k, N, &raw))
        return rc;
    std::unique_ptr<gdx_nurb_curve, FreeRecord> rec(raw);
    rec->type = GDX_NURB_GENERAL;
    const double *QL = points + static_cast<std::size_t>(M - 1) * dim;
    rec->closed = mth_DistanceSq(dim, points, QL) <= tol * tol ? 1 : 0;

    // Plane handling: the working dimension and the points fitted.
    const double *pts = points;
    int wd = dim;
    bsp__HeapDoubles flat;
    if (dim == 2) {
        rec->planar = 1;
        rec->xy_planar = 1;
        rec->plane_normal[2] = 1.0;
    } else {
        double normal[3] = {0.0, 0.0, 0.0}, offset = 0.0;
        const int plane = mth_FitPlane(0, points, M, gdx__Tol(&gdx_TolRecord::COPLANAR_TOL), normal, &offset);
        rec->planar = plane >= 1 ? 1 : 0;
        // Both cases fit x and y only. The value -2 leaves planar at 0 and the normal's z at 0,
        // yet still sets xy_planar.
        if (plane == 2 || plane == -2) {
            rec->plane_normal[0] = normal[0];
            rec->plane_normal[1] = normal[1];
            rec->plane_normal[2] = plane == -2 ? 0.0 : normal[2];
            rec->xy_planar = 1;
            flat.reset(bsp__AllocDoubles(2 * static_cast<std::size_t>(M)));
            if (!flat)
                return bsp__NoMemory();
            for (int i = 0; i < M; ++i) {
                flat[2 * i] = points[3 * i];
                flat[2 * i + 1] = points[3 * i + 1];
            }
            pts = flat.get();
            wd = 2;
        } else if (plane >= 1) {
            for (int c = 0; c < 3; ++c)
                rec->plane_normal[c] = normal[c];
        }
    }

    // Parameters.
    bsp__HeapDoubles own_params;
    const double *t = nullptr;
    if (param_mode == 1) {
        t = *params;
        const double ztol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
        // Written as a negated comparison so that a parameter that is not a number is refused as
        // well.
        for (int i = 1; i < M; ++i)
            if (!(t[i] - t[i - 1] > ztol))
                return GDX_COINPNTS;
    } else {
        own_params.reset(bsp__AllocDoubles(static_cast<std::size_t>(M)));
        if (!own_params)
            return bsp__NoMemory();
        double total = 0.0;
        if (int rc = bsp__ChordParams(pts, M, wd, wd, tol, own_params.get(), &total))
            return rc;
        // t stays valid after the release below, which hands over ownership without moving the
        // block. In other modes own_params frees it on return.
        t = own_params.get();
        if (param_mode == 0)
            *params = own_params.release(); // the caller's from here on, also on failure
    }

    // Knots.
    double *U = rec->knots;
    if (knot_mode == 1) {
        std::memcpy(U, *knots, sizeof(double) * (N + k));
    } else if (flags & GDX_FIT_AVERAGED_KNOTS) {
        if (int rc = gdx__FitKnotsAveraged(0, t, M, N + k, d, U))
            return rc;
    } else {
        for (int i = 0; i < k; ++i) {
            U[i] = t[0];
            U[N + i] = t[M - 1];
        }
        // Interior knots are evenly spaced. With N = 6, k = 4 and parameters from 0 to 1, U[4] =
        // 1/3 and U[5] = 2/3, between four copies of each end value.
        for (int j = 1; j <= N - k; ++j)
            U[d + j] = t[0] + j * (t[M - 1] - t[0]) / (N - k + 1);
    }
    rec->bounds[0] = U[0];
    rec->bounds[1] = U[N + d];
    if (knot_mode == 0) {
        double *copy = bsp__AllocDoubles(static_cast<std::size_t>(N + k));
        if (copy == nullptr)
            return bsp__NoMemory();
        std::memcpy(copy, U, sizeof(double) * (N + k));
        *knots = copy; // the caller's from here on, also on failure
    }
    // Applies to knots from every source, and comes before the system is built because an empty
    // span can make the equations singular.
    if (!SpansHoldParams(U, N, k, t, M))
        return GDX_SINGULAREQS;

    // The system, or the chord for two control points.
    if (N == 2) {
        // Two control points force order 2, so the curve is the segment from the first point to
        // the last and needs no solve.
        for (int c = 0; c < 3; ++c) {
            rec->ctrl_pts[c] = c < wd ? pts[c] : 0.0;
            rec->ctrl_pts[4 + c] = c < wd ? pts[static_cast<std::size_t>(M - 1) * wd + c] : 0.0;
        }
        rec->ctrl_pts[3] = rec->ctrl_pts[7] = 1.0;
    } else {
        std::unique_ptr<bsp__FitSystem, bsp__FreeDeleter> sys(bsp__NewFitSystem(M, N, k));
        if (!sys)
            return bsp__NoMemory();
        if (int rc = bsp__FitRows(sys.get(), t, U))
            return rc;
        if (int rc = bsp__FitFactor(sys.get()))
            return rc;
        bsp__FitSolve(sys.get(), pts, wd, wd, rec->ctrl_pts);
        // Line test: planar is cleared when every control-point triple is degenerate.
        bool line = true;
        const double ctol = gdx__Tol(&gdx_TolRecord::COLLINEAR_TOL);
        // N is at least 3 here, so at least one triple is tested. The loop stops at the first one
        // that is not degenerate.
        for (int i = 0; i + 2 < N && line; ++i)
            line = mth_IsDegenerateTriangle(3, ctol, rec->ctrl_pts + 4 * i, rec->ctrl_pts + 4 * (i + 1),
                                            rec->ctrl_pts + 4 * (i + 2)) != 0;
        if (line)
            rec->planar = 0;
    }

    *curve = rec.release();
    return 0;
}
