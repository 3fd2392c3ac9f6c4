// gdx__TransformPlaneNormal - the plane normal of a planar curve after a placement.
#include <cmath>

#include "gdx_xform_private.h"
#include "mth.h"

int gdx__TransformPlaneNormal(const mth_Matrix34 *m, double normal[3])
{
    // Normals go with the cofactor matrix det(R) R^-T, taken here with |det R|: for an
    // orthonormal R that is R itself (mirrors included), and for a scaling or shear it is
    // the normal of the mapped plane.
    const mth_Matrix34 &a = *m;
    double cof[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            cof[i][j] = gdx__M34(a, i1, j1) * gdx__M34(a, i2, j2) - gdx__M34(a, i1, j2) * gdx__M34(a, i2, j1);
        }
    const double sign = gdx__TransformDeterminant(m) < 0.0 ? -1.0 : 1.0;
    double out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = sign * (cof[i][0] * normal[0] + cof[i][1] * normal[1] + cof[i][2] * normal[2]);
    // A normal that the map collapses is left as it was.
    if (mth_Normalize(3, out, out) != 0)
        return 0;
    for (int i = 0; i < 3; ++i)
        normal[i] = out[i];
    return 0;
}
