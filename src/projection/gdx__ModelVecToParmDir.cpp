// gdx__ModelVecToParmDir - the parameter direction of a model-space vector at (u, v) of a NURB surface record.
#include "gdx_private.h"
#include "gpj.h"
#include "gpj_private.h"

// A failure writes the zero direction, so that a caller that goes on without the status
// reads no stale values.
int gdx__ModelVecToParmDir(int /*flags*/, const gdx_nurb_surf *rec, double u, double v, const double V[3],
                           double out[2])
{
    double D[GDX_SURF_STRIDE + 2][3];
    int status = gdx__EvalNurbSurf(0, rec, 1, 1, u, v, D);
    if (status == 0)
        status = gdx__ParmDirFromPartials(D[gdx_SurfIndex(1, 0)], D[gdx_SurfIndex(0, 1)], V, &out[0], &out[1]);
    if (status != 0)
        out[0] = out[1] = 0.0;
    return status;
}
