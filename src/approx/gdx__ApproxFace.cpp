// gdx__ApproxFace - a face approximated through the curve-bounded surface it makes.
#include "gdx_approx_private.h"

int gdx__ApproxFace(int /*flags*/, const gdx_LinearApproxParms * /*parms*/, db_ptr /*face*/, int /*sense*/,
                    int /*model*/, int *count, void ***results)
{
    if (count)
        *count = 0;
    if (results)
        *results = nullptr;
    // Faces are approximated as curve-bounded surfaces; the conversion of a face into
    // one is not part of the library yet.
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
