// gdx__InversePlacement - a point taken back through a curve's placement matrix into the curve's own frame.
#include "gpj_private.h"
#include "mth.h"

int gdx__InversePlacement(const mth_Matrix34 *m, const double p[3], double out[3])
{
    if (m == nullptr) {
        for (int c = 0; c < 3; ++c)
            out[c] = p[c];
        return 0;
    }
    const double R[9] = {m->m[0], m->m[1], m->m[2], m->m[4], m->m[5], m->m[6], m->m[8], m->m[9], m->m[10]};
    double inv[9];
    if (int status = mth_MatInverse(0, 3, R, inv))
        return status;
    const double d[3] = {p[0] - m->m[3], p[1] - m->m[7], p[2] - m->m[11]};
    return mth_Mat3Vec(0, inv, d, out);
}
