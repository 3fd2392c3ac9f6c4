// gdx__ModelVecToParmDirGen - the parameter direction (du, dv) of a model-space vector at (u, v) of a stored surface.
#include "gdx_private.h"
#include "gpj.h"
#include "gpj_private.h"

int gdx__ModelVecToParmDirGen(int /*flags*/, db_ptr surface, double u, double v, const double q[3], double *du,
                              double *dv)
{
    double D[GDX_SURF_STRIDE + 2][3];
    if (int status = gdx_EvalSurfDerivs(0, surface, u, v, 1, D))
        return status;
    return gdx__ParmDirFromPartials(D[gdx_SurfIndex(1, 0)], D[gdx_SurfIndex(0, 1)], q, du, dv);
}
