// gdx__ModelVecToParmDir - the parameter direction of a model-space vector at (u, v) of a NURB surface record.
#include "gdx_private.h"
#include "gpj.h"
#include "gpj_private.h"

int gdx__ModelVecToParmDir(int /*flags*/, const gdx_nurb_surf *rec, double u, double v, const double V[3],
                           double out[2])
{
    double D[GDX_SURF_STRIDE + 2][3];
    if (int status = gdx__EvalNurbSurf(0, rec, 1, 1, u, v, D))
        return status;
    return gdx__ParmDirFromPartials(D[gdx_SurfIndex(1, 0)], D[gdx_SurfIndex(0, 1)], V, &out[0], &out[1]);
}
