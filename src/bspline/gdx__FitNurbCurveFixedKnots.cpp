// gdx__FitNurbCurveFixedKnots - least-squares control points at fixed parameters and
// knots, with the factored normal matrix kept between calls.
#include "bsp_private.h"

// A call with GDX_FIT_SETUP builds and factors the system into *work; later calls without it solve
// for new points only, and do not read params or knots. The work area stays with the caller.
int gdx__FitNurbCurveFixedKnots(int flags, const double *points, int count, const double *params,
                                const double *knots, int nctrl, int order, void **work, double *ctrl_pts)
{
    if (order < 2 || order > GDX_MAX_DEG + 1 || order > nctrl || nctrl >= count || points == nullptr)
        return GDX_BADDATA;
    const int M = count, N = nctrl;
    // Two control points are simply the end points, so *work is neither set nor read here, even
    // with GDX_FIT_SETUP.
    if (N == 2) {
        const double *QL = points + 3 * static_cast<std::size_t>(M - 1);
        for (int c = 0; c < 3; ++c) {
            ctrl_pts[c] = points[c];
            ctrl_pts[4 + c] = QL[c];
        }
        ctrl_pts[3] = ctrl_pts[7] = 1.0;
        return 0;
    }
    bsp__FitSystem *sys = nullptr;
    if (flags & GDX_FIT_SETUP) {
        *work = nullptr;
        if (params == nullptr || knots == nullptr)
            return GDX_BADDATA;
        // Held locally until it is factored, so a failed setup leaves *work null and not
        // half-built.
        std::unique_ptr<bsp__FitSystem, bsp__FreeDeleter> fresh(bsp__NewFitSystem(M, N, order));
        if (!fresh)
            return bsp__NoMemory();
        if (int rc = bsp__FitRows(fresh.get(), params, knots))
            return rc;
        if (int rc = bsp__FitFactor(fresh.get()))
            return rc;
        sys = fresh.release();
        *work = sys;
    } else {
        sys = static_cast<bsp__FitSystem *>(*work);
        // An area of another shape would be read out of its bounds.
        if (sys == nullptr || sys->M != M || sys->N != N || sys->order != order)
            return GDX_BADDATA;
    }
    bsp__FitSolve(sys, points, 3, 3, ctrl_pts);
    return 0;
}
