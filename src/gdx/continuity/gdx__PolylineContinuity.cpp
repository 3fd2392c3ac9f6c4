// gdx__PolylineContinuity - the continuity order of a polyline at its vertices, with the
// one-sided evaluation of its segments.
#include <cmath>

#include "gdx_cont_private.h"
#include "gdx_eval_private.h"

// Rates a polyline's smoothness by comparing point and first derivative on both sides of its
// interior vertices and, when closed, of its seam. The evaluator turns a parameter into a segment
// f and a fraction u, with one unit of parameter per segment. The scan calls it twice per vertex,
// plain for the side after and with GDX_LEFT_U for the side before, then hands both results to
// gdx__ScanJoint.
int gdx__EvalPolylineSided(int flags, const gdx_polyline *rec, int count, double t, gdx_CurveDerivs out)
{
    const int n = rec->num_of_pnts;
    if (const int status = gdx__CheckParm(flags, &t, 0.0, n > 1 ? n - 1.0 : 0.0))
        return status;
    const double x = (flags & GDX_NORMALISED) ? t * (n - 1) : t;
    int f = static_cast<int>(std::floor(x));
    double u = x - f;
    // A single point keeps A and B equal, so the first derivative comes out as zero.
    const double *A = rec->points[0], *B = rec->points[0];
    if (n >= 2) {
        // No segment starts at the last point, so it is taken as the end of the last segment: with
        // 4 points, t = 3 gives f = 2 and u = 1.
        if (f >= n - 1) {
            f = n - 2;
            u = 1.0;
        } else if ((flags & GDX_LEFT_U) && f > 0 && u == 0.0) {
            // Seen from the left, a vertex ends the segment before it: t = 2 becomes f = 1, u = 1,
            // the same point with the earlier segment's derivative.
            f -= 1;
            u = 1.0;
        }
        if (f < 0)
            f = 0;
        A = rec->points[f];
        B = rec->points[f + 1];
    }
    for (int k = 0; k < 3; ++k) {
        out[0][k] = (1.0 - u) * A[k] + u * B[k];
        if (count >= 1)
            out[1][k] = B[k] - A[k];
        for (int d = 2; d <= count; ++d)
            out[d][k] = 0.0;
    }
    return 0;
}

int gdx__PolylineContinuity(int flags, const gdx_polyline *rec, const gdx_ContTolerances *tol, int *order)
{
    *order = 1;
    const int n = rec->num_of_pnts;
    if (n <= 1)
        return 0;
    // Vertices are passed as raw indices, so GDX_NORMALISED must be cleared or they would be
    // scaled by n - 1.
    const int side = flags & ~(GDX_NORMALISED | GDX_LEFT_U | GDX_LEFT_V);
    double a[3][3], b[3][3];
    // The interior vertices (the last one has the last segment on both sides).
    for (int i = 1; i < n - 1 && *order >= 0; ++i) {
        if (const int status = gdx__EvalPolylineSided(side, rec, 1, i, a))
            return status;
        if (const int status = gdx__EvalPolylineSided(side | GDX_LEFT_U, rec, 1, i, b))
            return status;
        gdx__ScanJoint(flags, tol, a, b, order);
    }
    if (*order >= 0 && rec->closed) {
        if (const int status = gdx__EvalPolylineSided(side, rec, 1, 0.0, a))
            return status;
        if (const int status = gdx__EvalPolylineSided(side | GDX_LEFT_U, rec, 1, n - 1.0, b))
            return status;
        gdx__ScanJoint(flags, tol, a, b, order);
    }
    return 0;
}
