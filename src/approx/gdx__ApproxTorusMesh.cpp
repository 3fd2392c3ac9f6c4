// gdx__ApproxTorusMesh - the closed-form mesh of a torus: rows around the tube, points
// around the axis.
#include <cmath>

#include "gdx_approx_private.h"

namespace {
int Point(const void *rec, double u, double v, double p[3])
{
    return gdx__TorusSurfPoint(0, static_cast<const gdx_torus *>(rec), u, v, p);
}
} // namespace

int gdx__ApproxTorusMesh(int flags, const gdx_torus *rec)
{
    (void)flags;
    if (!rec)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // u turns around the tube (circles of the minor radius), v around the axis (circles
    // of radius up to major + minor): each count is taken for the circles its lines run on.
    const double r = std::fabs(rec->min_radius);
    const double R = std::fabs(rec->maj_radius) + r;
    int rows = 0, per_row = 0;
    if (int status = gdx__ApproxMeshCircleCount(0, 2 * M_PI, r, 4, &rows))
        return status;
    if (int status = gdx__ApproxMeshCircleCount(1, 2 * M_PI, R, 3, &per_row))
        return status;
    const double range[2] = {0.0, 2 * M_PI};
    return gdx__ApproxMeshClosedForm(Point, rec, rows, per_row, range, range);
}
