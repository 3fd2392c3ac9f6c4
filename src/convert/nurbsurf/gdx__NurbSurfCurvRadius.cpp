// gdx__NurbSurfCurvRadius - the centre and radius of a spherical NURB surface from two of
// its normal lines.
#include <cmath>

#include "gcv_private.h"

// Finds the centre of a sphere where two of its surface normals come closest, one taken at the
// start corner of the knot ranges and one a fifth of the way along both. The surface is taken to
// be spherical; nothing here tests it.
int gdx__NurbSurfCurvRadius(int, const gdx_nurb_surf *rec, double *radius, double centre[3], double point[3])
{
    if (rec == nullptr || radius == nullptr || centre == nullptr || point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double u0 = rec->u_knots[0], u1 = rec->u_knots[rec->num_of_u_knots - 1];
    const double v0 = rec->v_knots[0], v1 = rec->v_knots[rec->num_of_v_knots - 1];
    double p0[3], n0[3], p1[3], n1[3], aux[3][3];
    int kind = 0;
    if (const int status = gdx__NurbSurfUnitNormal(0, rec, u0, v0, p0, n0, aux, &kind))
        return status;
    if (const int status = gdx__NurbSurfUnitNormal(0, rec, u0 + 0.2 * (u1 - u0), v0 + 0.2 * (v1 - v0), p1, n1, aux,
                                                   &kind))
        return status;
    // The normals have unit length, so a parameter along one is a distance, negative when the
    // normal points away from the centre.
    double a = 0.0, b = 0.0, c[3];
    if (const int status = mth_LineLineClosest(0x1 | 0x2 | 0x4, gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL), p0, n0,
                                               p1, n1, &a, &b, c))
        return status;
    *radius = std::fabs(b);
    for (int k = 0; k < 3; ++k) {
        centre[k] = c[k];
        point[k] = p0[k];
    }
    return 0;
}
