// gdx__SplinePatchOffsetPoint - the offset point of one polynomial patch of a spline
// surface at its local parameters.
#include "gdx_offset_private.h"

void gdx__SplinePatchOffsetPoint(double ***patch, int u_degree, int v_degree, double d, double su, double sv,
                                 double point[3])
{
    double local[GDX__OFFSET_WORK_ENTRIES][3];
    const gdx_SurfDerivs work = gdx__WorkspaceOr(gdx_OffsetDerivWork, local);
    const int du = u_degree < 1 ? u_degree : 1;
    const int dv = v_degree < 1 ? v_degree : 1;
    // A direction of degree 0 has no derivative: its partial is zero.
    for (int c = 0; c < 3; ++c)
        work[1][c] = work[GDX_SURF_STRIDE][c] = 0.0;
    gdx__EvalSplinePatch(patch, u_degree, v_degree, du, dv, su, sv, work);
    gdx__OffsetFromPartials(GDX__OFFSET_UNIT_PARTIALS, work[0], work[1], work[GDX_SURF_STRIDE], d, point);
}
