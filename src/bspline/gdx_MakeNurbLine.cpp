// gdx_MakeNurbLine - a straight segment as a degree-1 NURB curve.
#include <cmath>

#include "bsp_private.h"

// Builds a two-point curve over [0, 1] whose parameter runs linearly from a to b, so 0.25 lies a
// quarter of the way along.
int gdx_MakeNurbLine(int flags, int model, const double a[3], const double b[3], void *out)
{
    if (a == nullptr || b == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_nurb_curve *rec = nullptr;
    if (int rc = bsp__NewCurve(model, 1, 4, 2, &rec))
        return rc;
    rec->type = GDX_NURB_LINE;
    const double knots[4] = {0.0, 0.0, 1.0, 1.0};
    std::memcpy(rec->knots, knots, sizeof knots);
    for (int c = 0; c < 3; ++c) {
        rec->ctrl_pts[c] = a[c];
        rec->ctrl_pts[4 + c] = b[c];
    }
    // Unit weights let the coordinates be stored unscaled.
    rec->ctrl_pts[3] = rec->ctrl_pts[7] = 1.0;
    rec->bounds[0] = 0.0;
    rec->bounds[1] = 1.0;
    const double tol = gdx__Tol(&gdx_TolRecord::COPLANAR_TOL);
    // Both ends must lie within the tolerance of z = 0; a level line at another height does not
    // count.
    rec->xy_planar = (std::fabs(a[2]) <= tol && std::fabs(b[2]) <= tol) ? 1 : 0;
    return bsp__HandBack(flags, rec, out);
}
