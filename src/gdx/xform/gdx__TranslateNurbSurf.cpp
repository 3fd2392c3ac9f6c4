// gdx__TranslateNurbSurf - moves every control point of a NURB surface record by a vector.
#include "gdx.h"

int gdx__TranslateNurbSurf(const double v[3], gdx_nurb_surf *rec)
{
    for (int j = 0; j < rec->num_of_v_ctrl_pts; ++j)
        for (int i = 0; i < rec->num_of_u_ctrl_pts; ++i) {
            double *p = rec->ctrl_pts[j] + 4 * i;
            const double w = rec->rational == 1 ? p[3] : 1.0;
            for (int k = 0; k < 3; ++k)
                p[k] += w * v[k];
        }
    return 0;
}
