// gcc__CCOListRotateAngleParm - the free angle that parameter curve chains leave along
// the angular parameter of a surface of revolution.
#include <cstdlib>
#include <memory>
#include <new>

#include "gdx.h"
#include "gdx_approx.h"
#include "mth.h"
#include "topology_private.h"

// Boxes each chain in parameter space, merges the box extents along the angular parameter (the
// second one when flag is 1, else the first) and looks for an uncovered stretch. found stays 0
// when one merged range covers the whole surface range. found with an angle of 0 from the seam
// test means that no turn is needed.
int gcc__CCOListRotateAngleParm(int, const CCO_LIST *list, db_ptr surface, const double axis_pnt[3],
                                const double axis_dir[3], int flag, int *found, double *angle, int *blocked)
{
    *found = 0;
    *angle = 0.0;
    *blocked = 0;
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    if (list->count <= 0)
        return 0;
    std::unique_ptr<mth_Box3[]> boxes(new (std::nothrow) mth_Box3[static_cast<size_t>(list->count)]());
    if (!boxes)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    gdx_LinearApproxParms parms;
    gdx_LinearApproxDefaults(0, &parms);
    parms.method = GDX_NUM_OF_POINTS_PER_SEG;
    for (int c = 0; c < list->count; ++c) {
        const CCO &chain = list->ccos[c];
        bool first = true;
        for (int i = 0; i < chain.count; ++i) {
            // The approximation leaves nothing in the model, so the cell's curve is read
            // where it is.
            int n = 0;
            double *pts = nullptr;
            if (int status = gdx_LinearApproxCurvePoints(0, &parms, chain.cells[i].curve, &n, &pts))
                return status;
            // The first cell starts the chain's box and later cells extend it, so each chain
            // contributes a single interval.
            mth_UpdateBox(first ? 0 : 1, 3, n, pts, boxes[c].min, boxes[c].max);
            first = false;
            std::free(pts);
        }
    }
    int nr = 0;
    mth_Range *ranges = nullptr;
    if (int status = mth_MergeBoxRanges(0, list->count, boxes.get(), flag == 1 ? 1 : 0, &nr, &ranges))
        return status;
    gdx_SurfRange sr;
    int status = gdx_GetSurfaceRange(0, surface, sr);
    if (status == 0 && nr > 0) {
        const double s0 = flag == 1 ? sr[2] : sr[0], s1 = flag == 1 ? sr[3] : sr[1];
        // The seam counts as covered when the lowest range starts at the lower surface bound and
        // the highest ends at the upper one, both within tol. Missing either bound is enough to
        // leave it free.
        if (!(ranges[0].lo - s0 < tol && ranges[0].lo - s0 > -tol) ||
            !(ranges[nr - 1].hi - s1 < tol && ranges[nr - 1].hi - s1 > -tol)) {
            *found = 1; // the seam is free
        } else if (nr > 1) {
            *found = 1;
            // Both bounds are covered, so the seam has to move into the first gap, whatever the
            // size of later ones. Ranges 0 to 0.3 and 0.7 to 1 give a gap of 0.4, and its middle,
            // 0.5, is converted to an angle about the axis.
            const double gap = ranges[1].lo - ranges[0].hi;
            status = gdx__SurfParmToRevAngle(0, ranges[0].hi + gap / 2.0, surface, axis_pnt, axis_dir, flag, angle);
            *blocked = gap < tol ? 1 : 0;
            if (status)
                *found = 0;
        }
    }
    std::free(ranges);
    return status;
}
