// gcc__CellSeamPoleTest - whether a parameter cell lies on a seam or a pole side of the
// surface's box.
#include "gdx.h"
#include "mth.h"
#include "topology_private.h"

// Classifies a parameter cell by the side of the surface's box it runs along: a seam where the
// surface is closed across that side, else a pole where the surface has one there. Side and full
// can be set while seam and pole stay 0, as for a curved cell or an ordinary border.
int gcc__CellSeamPoleTest(int, const CCO_CELL *cell, db_ptr surface, double tol, int *side, int *seam, int *pole,
                          int *full)
{
    *side = *seam = *pole = *full = 0;
    gdx_SurfRange box;
    if (int status = gdx_GetSurfaceRange(0, surface, box))
        return status;
    const double seg[6] = {cell->start[0], cell->start[1], 0.0, cell->end[0], cell->end[1], 0.0};
    int dir = 0, partial = 1;
    mth_SegOnBoxSide(0, seg, box, tol, side, &dir, &partial);
    if (*side == 0)
        return 0;
    *full = partial ? 0 : 1;
    // A line cell is straight by construction.
    if (cell->curve != MDA_NULL_PTR) {
        int linear = 0;
        if (int status = gdx_IsCurveLinear(0, cell->curve, tol, &linear))
            return status;
        if (!linear)
            return 0;
    }
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return status;
    // Sides 1 and 3 hold u constant, so closure in u makes them seams; a seam returns here and is
    // never also reported as a pole.
    if ((u_closed && (*side == 1 || *side == 3)) || (v_closed && (*side == 2 || *side == 4))) {
        *seam = 1;
        return 0;
    }
    int poles = 0;
    if (int status = gdx_GetSurfacePoles(0, surface, &poles))
        return status;
    static constexpr int kPoleOfSide[5] = {0, GDX_POLE_U0, GDX_POLE_V1, GDX_POLE_U1, GDX_POLE_V0};
    *pole = (poles & kPoleOfSide[*side]) ? 1 : 0;
    return 0;
}
