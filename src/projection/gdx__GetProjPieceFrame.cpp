// gdx__GetProjPieceFrame - the range, closure, seam and bound tolerances, jump limits, iso-length mode and poles that the curve projections derive from a surface.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

int gdx__GetProjPieceFrame(int flags, db_ptr surface, gdx__ProjPieceFrame *f)
{
    *f = {};
    if (int status = gdx_GetSurfaceRange(0, surface, f->range))
        return status;
    int closed[2] = {0, 0};
    if (!(flags & GDX_PROJ_OPEN))
        if (int status = gdx_IsSurfaceClosed(0, surface, &closed[0], &closed[1]))
            return status;
    f->poles.side[0] = GDX_POLES_UNKNOWN;
    if (int status = gdx__FillSurfacePoles(surface, &f->poles))
        return status;
    f->has_pole = f->poles.side[0] || f->poles.side[1] || f->poles.side[2] || f->poles.side[3];

    // An unbounded direction has no seam; it borrows the other direction's length (or 1)
    // so that the tolerances derived from it stay finite.
    double len[2];
    bool bounded[2];
    for (int d = 0; d < 2; ++d) {
        bounded[d] = std::fabs(f->range[2 * d]) < FLT_MAX && std::fabs(f->range[2 * d + 1]) < FLT_MAX;
        len[d] = f->range[2 * d + 1] - f->range[2 * d];
    }
    for (int d = 0; d < 2; ++d)
        if (!bounded[d])
            len[d] = bounded[1 - d] && len[1 - d] > 0.0 ? len[1 - d] : 1.0;
    f->seam_tol = 100.0 * gdx_Tolerances->PARM_SPACE_PNT_TOL;
    for (int d = 0; d < 2; ++d) {
        f->closed[d] = closed[d] && bounded[d];
        f->near[d] = f->seam_tol * len[d];
        f->jump[d] = 0.4 * len[d];
    }

    double lu = 0.0, lv = 0.0;
    if (int status = gdx__SurfaceMeanParmLengths(0, surface, &lu, &lv))
        return status;
    const double r = std::fabs(lu / lv);
    f->mode = 0;
    if (r >= 12.0 || (lu < 0.0 && lv > 0.0))
        f->mode = 1;
    if (r <= 0.12 || (lu > 0.0 && lv < 0.0))
        f->mode = 2;
    return 0;
}
