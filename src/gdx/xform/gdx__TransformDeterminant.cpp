// gdx__TransformDeterminant - the determinant of a placement's linear part.
#include "gdx.h"

double gdx__TransformDeterminant(const mth_Matrix34 *m)
{
    if (!m)
        return 1.0;
    const double *r = m->m;
    return r[0] * (r[5] * r[10] - r[6] * r[9]) - r[1] * (r[4] * r[10] - r[6] * r[8]) +
           r[2] * (r[4] * r[9] - r[5] * r[8]);
}
