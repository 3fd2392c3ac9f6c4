// gdx__PlaneToNurbSurf - the bilinear NURB surface of a plane over four corners or over
// the rectangle that covers an axis box.
#include "gcv_private.h"

int gdx__PlaneToNurbSurf(int flags, int model, const mth_Plane *plane, const double *pts, void *out)
{
    if (plane == nullptr || pts == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    static constexpr double kL4[4] = {0, 0, 1, 1};
    gcv__Record<void> record;
    if (const int status =
            gcv__NewNurbSurfRecord(model, GDX_NSURF_PLANE, false, {1, 2, kL4, false}, {1, 2, kL4, false}, record))
        return status;
    auto *rec = static_cast<gdx_nurb_surf *>(record.get());
    double corners[4][3];
    if (flags & GDX_CONV_REWRITE) {
        for (int k = 0; k < 4; ++k)
            mth_ProjectPntPlane(0, pts + 3 * k, plane, corners[k]);
    } else {
        double rect[4][3];
        if (const int status = gdx__PlaneBoundingRect(0, plane, pts, rect))
            return status;
        // Around the rectangle r0 r1 r2 r3: row 0 (r0, r1), row 1 (r3, r2).
        static constexpr int kOrder[4] = {0, 1, 3, 2};
        for (int k = 0; k < 4; ++k)
            std::copy(rect[kOrder[k]], rect[kOrder[k]] + 3, corners[k]);
    }
    for (int k = 0; k < 4; ++k) {
        double *p = rec->ctrl_pts[k / 2] + 4 * (k % 2);
        std::copy(corners[k], corners[k] + 3, p);
        p[3] = 1.0;
    }
    return gcv__StoreOrHandBack(flags & ~GDX_CONV_REWRITE, record, out);
}
