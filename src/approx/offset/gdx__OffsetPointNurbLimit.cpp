// gdx__OffsetPointNurbLimit - the offset point of a NURB base, with the limit normal of
// the neighbouring points where the base's own normal vanishes (a pole).
#include "gdx_approx_private.h"
#include "gdx_offset_private.h"
#include "gdx_private.h"
#include "mth.h"

int gdx__OffsetPointNurbLimit(int flags, const gdx_nurb_surf *rec, double d, double u, double v, double point[3])
{
    double table[GDX__OFFSET_WORK_ENTRIES][3];
    if (int status = gdx__EvalNurbSurf(flags & ~GDX_SNAP_TO_ENDS, rec, 1, 1, u, v, table))
        return status;
    // The rule of the NURB offset point: the partials made unit before the cross product.
    double a[3], b[3], n[3];
    mth_Normalize(3, table[1], a);
    mth_Normalize(3, table[GDX_SURF_STRIDE], b);
    mth_Cross(a, b, n);
    if (mth_Length(3, n) > gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL)) {
        mth_Normalize(3, n, n);
    } else {
        // A pole or a collapsed edge: the limit direction of the normals around it, from
        // the second partials, at the raw knot parameters.
        if (flags & GDX_NORMALISED) {
            u = gdx__MapUnitParm(u, rec->u_bounds[0], rec->u_bounds[1]);
            v = gdx__MapUnitParm(v, rec->v_bounds[0], rec->v_bounds[1]);
        }
        double p[3], aux[3][3];
        int kind = 0;
        if (int status = gdx__NurbSurfUnitNormal(0, rec, u, v, p, n, aux, &kind))
            return status;
    }
    for (int c = 0; c < 3; ++c)
        point[c] = table[0][c] + d * n[c];
    return 0;
}
