// gdx__ApproxPlane - the iso-line net of a bounded plane, in closed form.
#include <algorithm>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {
// The plane with its second direction: point (s, t) = center + s u_parm ref_vec +
// t v_parm d, s and t in 0..1.
struct PlaneFrame {
    const gdx_plane *rec;
    double d[3];
};

int Point(const void *frame, double s, double t, double point[3])
{
    const PlaneFrame *f = static_cast<const PlaneFrame *>(frame);
    for (int c = 0; c < 3; ++c)
        point[c] = f->rec->center[c] + s * f->rec->u_parm * f->rec->ref_vec[c] + t * f->rec->v_parm * f->d[c];
    return 0;
}
} // namespace

int gdx__ApproxPlane(int, const gdx_plane *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // A negative extent in either direction leaves the plane without a bound there.
    if (rec->u_parm < 0.0 || rec->v_parm < 0.0)
        return mpm_IssueMessage(0, GDX_UNBOUNDEDPLANE, MPM_ERROR);
    if (ws->settings->mesh_flag)
        return gdx__ApproxPlaneMesh(0, rec);
    PlaneFrame frame{rec, {0.0, 0.0, 0.0}};
    mth_Cross(rec->axis_vec, rec->ref_vec, frame.d);
    mth_Normalize(3, frame.d, frame.d);
    const int n = std::max(ws->method == GDX_NUM_OF_POINTS ? ws->settings->num_u_points : 2, 2);
    const double range[4] = {0.0, 1.0, 0.0, 1.0};
    return gdx__ApproxAnalyticNet(&frame, Point, range, n, n, true);
}
