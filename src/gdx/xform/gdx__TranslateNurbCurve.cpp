// gdx__TranslateNurbCurve - moves every control point of a NURB curve record by a vector.
#include "gdx.h"

int gdx__TranslateNurbCurve(const double v[3], gdx_nurb_curve *rec)
{
    for (int i = 0; i < rec->num_of_ctrl_pts; ++i) {
        double *p = rec->ctrl_pts + 4 * i;
        const double w = rec->rational == 1 ? p[3] : 1.0;
        for (int k = 0; k < 3; ++k)
            p[k] += w * v[k];
    }
    return 0;
}
