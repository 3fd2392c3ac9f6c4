// gdx__PlaneSurfPoint - the point of a plane at (u, v): its evaluator at order 0.
#include "gdx.h"

int gdx__PlaneSurfPoint(int flags, const gdx_plane *rec, double u, double v, double point[3])
{
    if (point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double table[1][3];
    const int status = gdx__EvalPlane(flags, rec, 0, u, v, table);
    if (status == 0) {
        point[0] = table[0][0];
        point[1] = table[0][1];
        point[2] = table[0][2];
    }
    return status;
}
