// gdx__ApproxFace - a face approximated through the curve-bounded surface it makes.
#include "gdx_approx.h"
#include "gdx_approx_private.h"

// Approximates a face by way of a temporary curve-bounded surface. The outputs are cleared first,
// so a failed conversion leaves a count of 0 and null results.
int gdx__ApproxFace(int flags, const gdx_LinearApproxParms *parms, db_ptr face, int sense, int model, int *count,
                    void ***results)
{
    if (count)
        *count = 0;
    if (results)
        *results = nullptr;
    db_ptr cbs = MDA_NULL_PTR;
    if (int status = gdx_ConvertFaceToCBS(0x1, face, sense, model, &cbs))
        return status;
    const int status = gdx_LinearApprox(flags, parms, cbs, model, count, results);
    const int deleted = gdx_DeleteEntityTree(0, cbs);
    // The temporary is deleted even after a failed approximation, whose error takes precedence
    // over one from the deletion.
    return status != 0 ? status : deleted;
}
