// gdx__PlaneSurfToNurbSurf - the bilinear NURB surface of a bounded plane record.
#include "gcv_private.h"

int gdx__PlaneSurfToNurbSurf(int flags, const gdx_plane *rec, int model, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The corners run with u fastest, the order in which gdx__PlaneToNurbSurf fills its net:
    // corner 2, at (0, 1), becomes the first point of row 1.
    static constexpr double kUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    double corners[4][3];
    for (int k = 0; k < 4; ++k)
        if (const int status = gdx__PlaneSurfPoint(GDX_NORMALISED, rec, kUV[k][0], kUV[k][1], corners[k]))
            return status;
    mth_Plane plane;
    if (const int status = gdx__PlaneEquation(0, rec, &plane))
        return status;
    // Only the store bit of the caller's flags is kept. GDX_CONV_REWRITE is then added so that the
    // four points serve as the corners themselves, projected onto the plane, and are not read as a
    // box to be covered.
    gcv__HeldResult result(flags & GDX_CONV_STORE);
    if (const int status = gdx__PlaneToNurbSurf(result.flags | GDX_CONV_REWRITE, model, &plane, &corners[0][0],
                                                result.Out()))
        return status;
    if (const int status = result.SetOrigin(1, rec->header.origin))
        return status;
    result.GiveTo(out);
    return 0;
}
