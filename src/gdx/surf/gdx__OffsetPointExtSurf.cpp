// gdx__OffsetPointExtSurf - the offset point of an extruded surface base. Its partials
// go to a table of its own, and a normal that cannot be normalised is an error.
#include "gdx_offset_private.h"
#include "mth.h"

int gdx__OffsetPointExtSurf(int flags, const gdx_ext_surf *rec, double d, double u, double v, double point[3])
{
    double table[GDX__OFFSET_WORK_ENTRIES][3];
    if (int status = gdx__EvalExtSurfDerivs(flags, rec, 1, u, v, table))
        return status;
    double N[3];
    mth_Cross(table[1], table[GDX_SURF_STRIDE], N);
    double n[3];
    if (mth_Normalize(3, N, n) != 0) // the extrusion runs along the generatrix
        return mpm_IssueMessage(0, GDX_DEGEN_PARM, MPM_ERROR);
    for (int c = 0; c < 3; ++c)
        point[c] = table[0][c] + d * n[c];
    return 0;
}
