// gdx__ScaleNurbCurveAbout - scales a NURB curve's control points about a centre.
#include "gcv_private.h"

int gdx__ScaleNurbCurveAbout(int flags, gdx_nurb_curve *rec, double factor, const double centre[3])
{
    (void)flags;
    const int dims = rec->xy_planar && rec->ctrl_pts[2] == 0.0 ? 2 : 3;
    for (int i = 0; i < rec->num_of_ctrl_pts; ++i) {
        double *cp = rec->ctrl_pts + 4 * i;
        for (int c = 0; c < dims; ++c)
            cp[c] = factor * cp[c] + (1.0 - factor) * cp[3] * centre[c];
    }
    return 0;
}
