// gdx__ApproxPolyline - the points of a polyline: its vertices, points spread along its
// segments, or a fixed number of points evenly spaced over its vertex range; in mesh mode
// a closed planar polyline also marks itself as one polygon.
#include <algorithm>
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"

int gdx__ApproxPolyline(int /*flags*/, const gdx_polyline *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int n = rec->num_of_pnts;
    if (n < 0 || (n > 0 && !gdx__HoldsElements(rec->points, sizeof(double[3]), n)))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (n == 0)
        return 0;
    const double (*v)[3] = rec->points;
    const double last = n - 1;
    const bool polygon = ws->settings->mesh_flag == 1 && rec->planar && rec->closed;
    if (polygon)
        if (int status = gdx__ApproxAllocStrips())
            return status;
    const int first = ws->num_points;
    const int method = ws->method;

    if (method == GDX_NUM_OF_POINTS_PER_SEG && ws->tolerance == 0.0) {
        const int p = std::max(ws->settings->u_pnts_per_seg, 2);
        if (int status = gdx__ApproxPutCurvePoint(v[0], 0.0, 0.0, last))
            return status;
        for (int i = 0; i + 1 < n; ++i)
            for (int j = 1; j < p; ++j) {
                const double u = j == p - 1 ? 1.0 : static_cast<double>(j) / (p - 1);
                const double q[3] = {v[i][0] + u * (v[i + 1][0] - v[i][0]), v[i][1] + u * (v[i + 1][1] - v[i][1]),
                                     v[i][2] + u * (v[i + 1][2] - v[i][2])};
                if (int status = gdx__ApproxAddCurvePoint(q, ws->tolerance, i + u, 0.0, last))
                    return status;
            }
    } else if (method == GDX_NUM_OF_POINTS && n > 1) {
        const int count = std::max(ws->settings->num_u_points, 2);
        if (int status = gdx__ApproxEnsureCapacity(0, count))
            return status;
        const double g = 1.0 / (n - 1);
        for (int i = 0; i < count; ++i) {
            const double f = i == count - 1 ? 1.0 : static_cast<double>(i) / (count - 1);
            // The segment that holds f; the last one also for f = 1, whose point is then
            // its end vertex.
            const int h = std::min(static_cast<int>(std::floor(f / g)), n - 2);
            const double u = (f - g * h) / g;
            double q[3] = {v[h][0] + u * (v[h + 1][0] - v[h][0]), v[h][1] + u * (v[h + 1][1] - v[h][1]),
                           v[h][2] + u * (v[h + 1][2] - v[h][2])};
            if (i == count - 1)
                std::copy(v[n - 1], v[n - 1] + 3, q);
            if (int status = gdx__ApproxPutCurvePoint(q, i, 0.0, count - 1))
                return status;
        }
    } else {
        // The vertices themselves (also the one vertex of a point polyline).
        if (int status = gdx__ApproxEnsureCapacity(0, n))
            return status;
        for (int i = 0; i < n; ++i)
            if (int status = gdx__ApproxPutCurvePoint(v[i], i, 0.0, last))
                return status;
    }

    if (polygon) {
        if (int status = gdx__ApproxAddPair(first, ws->num_points - 1))
            return status;
        return gdx__ApproxEndStrip();
    }
    return 0;
}
