// gdx__ApproxAppendPoint - appends a model point to the chain being written, through the
// filter of coincident and collinear points.
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

int gdx__ApproxAppendPoint(const double point[3], double tol)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!ws->points)
        if (const int status = gdx__ApproxAllocPoints())
            return status;
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const int n = ws->num_points;
    const int k = ws->chain_start <= n ? n - ws->chain_start : 0;
    double *last = n >= 1 ? ws->points[n - 1] : nullptr;

    // A point that continues a straight run replaces the middle point.
    if (k >= 2 && !(tol == 0.0 && ws->method == GDX_NUM_OF_POINTS_PER_SEG)) {
        const double *before = ws->points[n - 2];
        double a_vec[3];
        double b_vec[3];
        for (int i = 0; i < 3; ++i) {
            a_vec[i] = before[i] - last[i];
            b_vec[i] = last[i] - point[i];
        }
        if (mth_Dot(3, a_vec, b_vec) > GDX_MIN_APPROX_TOLERANCE) {
            double foot[3];
            double t = 0.0;
            const double d = mth_ClosestOnLine(0, 3, last, before, point, foot, &t);
            double mid[3];
            for (int i = 0; i < 3; ++i)
                mid[i] = 0.5 * (before[i] + point[i]);
            const double a = mth_Distance(3, point, mid);
            const double b = mth_Distance(3, foot, mid);
            if (a - b <= zero_tol)
                return 0;
            if (a * d / (a - b) < tol) {
                for (int i = 0; i < 3; ++i)
                    last[i] = point[i];
                return 0;
            }
        }
    }

    // Coincident points.
    if (k >= 1 && ws->settings && ws->settings->point_filter == 1) {
        if (mth_Distance(3, point, last) <= zero_tol) {
            if (k >= 2)
                for (int i = 0; i < 3; ++i)
                    last[i] = point[i];
            return 0;
        }
        if (k == 2 && mth_Distance(3, last, ws->points[n - 2]) <= zero_tol)
            --ws->num_points;
    }

    if (ws->num_points >= ws->capacity)
        if (const int status = gdx__ApproxGrowPoints())
            return status;
    double *slot = ws->points[ws->num_points];
    for (int i = 0; i < 3; ++i)
        slot[i] = point[i];
    ++ws->num_points;
    return 0;
}
