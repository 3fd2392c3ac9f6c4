// gdx__NurbSurfCylinderAxis - the axis, radius and height of a cylindrical NURB surface
// from two of its normal lines.
#include <cmath>

#include "gcv_private.h"

int gdx__NurbSurfCylinderAxis(int, const gdx_nurb_surf *rec, double *radius, double *height, double base[3],
                              double top[3], double corner[3], int *direction)
{
    if (rec == nullptr || radius == nullptr || height == nullptr || base == nullptr || top == nullptr ||
        corner == nullptr || direction == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double u0 = rec->u_knots[0], v0 = rec->v_knots[0];
    const double du = 0.2 * (rec->u_knots[rec->num_of_u_knots - 1] - u0);
    const double dv = 0.2 * (rec->v_knots[rec->num_of_v_knots - 1] - v0);
    double n0[3], n1[3], p1[3], aux[3][3];
    int kind = 0;
    if (const int status = gdx__NurbSurfUnitNormal(0, rec, u0, v0, corner, n0, aux, &kind))
        return status;
    // Across the axis first along the direction of the higher degree.
    bool across_u = rec->v_degree < rec->u_degree;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const int status = gdx__NurbSurfUnitNormal(0, rec, across_u ? u0 + du : u0, across_u ? v0 : v0 + dv, p1,
                                                       n1, aux, &kind))
            return status;
        if (attempt == 1 || mth_Dot(3, n0, n1) <= 0.995)
            break;
        across_u = !across_u; // the normals do not turn: that is the straight direction
    }
    *direction = across_u ? 2 : 1;
    double t0 = 0.0, t1 = 0.0, foot[3];
    if (mth_LineLineClosest(0x1 | 0x2 | 0x4, gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL), corner, n0, p1, n1, &t0,
                            &t1, foot) != 0)
        return GDX_NURBNOTCYLINDER;
    *radius = std::fabs(t1);
    std::copy(foot, foot + 3, base);
    // The far end of the straight direction, moved from the surface onto the axis.
    const double *far = *direction == 1 ? rec->ctrl_pts[0] + 4 * (rec->num_of_u_ctrl_pts - 1)
                                        : rec->ctrl_pts[rec->num_of_v_ctrl_pts - 1];
    for (int c = 0; c < 3; ++c)
        top[c] = far[c] / far[3] + (base[c] - corner[c]);
    *height = mth_Distance(3, top, base);
    return 0;
}
