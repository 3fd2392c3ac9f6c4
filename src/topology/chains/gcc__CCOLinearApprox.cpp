// gcc__CCOLinearApprox - polyline points of a parameter-space curve chain.
#include "gdx.h"
#include "gdx_approx.h"
#include "topology_private.h"

// Converts the chain to a temporary curve entity, has gdx compute the points on it within tol, and
// deletes the entity again.
int gcc__CCOLinearApprox(int, CCO *chain, double tol, double **points, int *count)
{
    db_ptr comp = MDA_NULL_PTR;
    if (int status = gcc__CCOToCompCurve(GCC_PARM_CHAIN, chain, &comp))
        return status;
    gdx_LinearApproxParms parms;
    gdx_LinearApproxDefaults(0, &parms);
    parms.method = GDX_TOLERANCE;
    parms.tolerance = tol;
    parms.uv_data = 0;
    const int status = gdx_LinearApproxCurvePoints(0, &parms, comp, count, points);
    // Runs even after a failed approximation, whose status then takes precedence.
    const int deleted = gdx_DeleteEntityTree(0, comp);
    return status ? status : deleted;
}
