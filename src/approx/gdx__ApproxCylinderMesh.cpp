// gdx__ApproxCylinderMesh - the closed-form mesh of a bounded cylinder: rows along the
// rulings.
#include <cmath>

#include "gdx_approx_private.h"

namespace {
// Adapter through which gdx__ApproxMeshClosedForm evaluates the cylinder from an untyped record.
int Point(const void *rec, double u, double v, double p[3])
{
    return gdx__CylinderSurfPoint(0, static_cast<const gdx_cylinder *>(rec), u, v, p);
}
} // namespace

int gdx__ApproxCylinderMesh(int flags, const gdx_cylinder *rec)
{
    (void)flags;
    if (!rec)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (rec->top_parm < 0)
        return mpm_IssueMessage(0, GDX_UNBOUNDEDCYLINDER, MPM_ERROR);
    int rows = 0;
    // Rows are rulings set around the circle, so the radius decides how many there are. Its sign
    // does not change the circle's size and is dropped.
    if (int status = gdx__ApproxMeshCircleCount(0, 2 * M_PI, std::fabs(rec->radius), 4, &rows))
        return status;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    // A ruling is straight, so its two ends describe it exactly; only the fixed-number method asks
    // for more. This needs a current workspace, which gdx__ApproxCylinder has tested for.
    int per_row = ws->method == GDX_NUM_OF_POINTS ? ws->settings->num_u_points : 2;
    if (per_row < 2)
        per_row = 2;
    const double ur[2] = {0.0, 2 * M_PI}, vr[2] = {0.0, rec->top_parm};
    return gdx__ApproxMeshClosedForm(Point, rec, rows, per_row, ur, vr);
}
