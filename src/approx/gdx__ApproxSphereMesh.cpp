// gdx__ApproxSphereMesh - the closed-form mesh of a sphere: rows of constant longitude,
// points from pole to pole.
#include <cmath>

#include "gdx_approx_private.h"

namespace {
int Point(const void *rec, double u, double v, double p[3])
{
    return gdx__SphereSurfPoint(0, static_cast<const gdx_sphere *>(rec), u, v, p);
}
} // namespace

int gdx__ApproxSphereMesh(int flags, const gdx_sphere *rec)
{
    (void)flags;
    if (!rec)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double r = std::fabs(rec->radius);
    int rows = 0, per_row = 0;
    if (int status = gdx__ApproxMeshCircleCount(0, 2 * M_PI, r, 4, &rows))
        return status;
    if (int status = gdx__ApproxMeshCircleCount(1, M_PI, r, 2, &per_row))
        return status;
    const double ur[2] = {0.0, 2 * M_PI}, vr[2] = {-M_PI / 2, M_PI / 2};
    return gdx__ApproxMeshClosedForm(Point, rec, rows, per_row, ur, vr);
}
