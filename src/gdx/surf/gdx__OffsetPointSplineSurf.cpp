// gdx__OffsetPointSplineSurf - the offset point of a spline surface base: the patch that
// holds (u, v), then the patch's offset point.
#include "gdx_eval_private.h"
#include "gdx_offset_private.h"

int gdx__OffsetPointSplineSurf(int flags, const gdx_spline_surf *rec, double d, double u, double v,
                               double point[3])
{
    if (rec == nullptr || point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int p = rec->u_degree;
    const int q = rec->v_degree;
    const int nu = rec->nusegs;
    const int nv = rec->nvsegs;
    // A record without patches has no point to offset.
    if (p < 0 || q < 0 || nu < 1 || nv < 1 || rec->ubrkpt == nullptr || rec->vbrkpt == nullptr ||
        rec->poly_surf == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (p > GDX_MAX_DEG || q > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);

    const double *ub = rec->ubrkpt;
    const double *vb = rec->vbrkpt;
    if (flags & GDX_NORMALISED) {
        u = gdx__NormalisedParm(u, ub[0], ub[nu]);
        v = gdx__NormalisedParm(v, vb[0], vb[nv]);
    }
    int i = 0, j = 0;
    if (int status = gdx__FindSplinePatch(flags, rec, u, v, &i, &j))
        return status;
    gdx__SplinePatchOffsetPoint(rec->poly_surf[i][j].patches, p, q, d, u - ub[i], v - vb[j], point);
    return 0;
}
