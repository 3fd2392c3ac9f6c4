// gdx__StoreSurfDerivs - copies the derivatives a swept or analytic surface produces
// into the caller's table and zeroes the rest of the requested triangle.
#include "gdx_swept_private.h"

void gdx__StoreSurfDerivs(int order, int produced, const gdx__SweptDerivs d, gdx_SurfDerivs out)
{
    if (produced > order)
        produced = order;
    for (int j = 0; j <= order; ++j) {
        for (int i = 0; i + j <= order; ++i) {
            double *e = out[i + GDX_DERIV_STRIDE * j];
            if (i + j <= produced) {
                e[0] = d[i][j][0];
                e[1] = d[i][j][1];
                e[2] = d[i][j][2];
            } else {
                e[0] = e[1] = e[2] = 0.0;
            }
        }
    }
}
