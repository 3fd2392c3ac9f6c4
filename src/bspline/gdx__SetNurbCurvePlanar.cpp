// gdx__SetNurbCurvePlanar - the planar and xy_planar flags and the plane normal of a NURB
// curve from a plane fit of its control points.
#include "bsp_private.h"
#include "mth.h"

int gdx__SetNurbCurvePlanar(int, gdx_nurb_curve *rec, double tol)
{
    if (rec == nullptr || rec->ctrl_pts == nullptr || rec->num_of_ctrl_pts < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int N = rec->num_of_ctrl_pts;
    bsp__HeapDoubles pts(bsp__AllocDoubles(3 * static_cast<std::size_t>(N)));
    if (!pts)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    // The Euclidean points, z included whatever the xy_planar flag says now.
    for (int i = 0; i < N; ++i) {
        const double *h = rec->ctrl_pts + 4 * i;
        const double w = rec->rational ? h[3] : 1.0;
        for (int c = 0; c < 3; ++c)
            pts[3 * i + c] = h[c] / w;
    }
    double d = 0.0;
    const int rc = mth_FitPlane(0, pts.get(), N, tol, rec->plane_normal, &d);
    if (rc <= 0) {
        rec->planar = 0;
        rec->xy_planar = rc == -2 ? 1 : 0;
        if (rc != -2)
            rec->plane_normal[0] = rec->plane_normal[1] = rec->plane_normal[2] = 0.0;
        return 0;
    }
    bool degenerate = true;
    for (int i = 0; i + 2 < N && degenerate; ++i)
        degenerate = mth_IsDegenerateTriangle(3, tol, pts.get() + 3 * i, pts.get() + 3 * (i + 1),
                                              pts.get() + 3 * (i + 2)) != 0;
    rec->planar = (N <= 2 || degenerate) ? 0 : 1;
    rec->xy_planar = rc == 1 ? 0 : 1;
    if (!rec->planar && !rec->xy_planar)
        rec->plane_normal[0] = rec->plane_normal[1] = rec->plane_normal[2] = 0.0;
    return 0;
}
