// mth_ProjectPntPlane - orthogonal projection of a point onto a plane.
#include "mth.h"

int mth_ProjectPntPlane(int /*flags*/, const double x[3], const mth_Plane *plane, double out[3])
{
    const double nn = mth_Dot(3, plane->normal, plane->normal);
    if (!(nn > 0.0)) {
        // No plane to project on: hand the point back unchanged.
        for (int i = 0; i < 3; ++i)
            out[i] = x[i];
        return MTH_ZERO_VECTOR;
    }
    const double s = (plane->d - mth_Dot(3, plane->normal, x)) / nn;
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = x[i] + s * plane->normal[i];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
    return 0;
}
