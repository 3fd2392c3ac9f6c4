// gdx__ApproxSplineSurfMesh - the mesh of a spline surface: two lists of normalised
// parameters, taken from the counts or from trial iso lines, and the grid of their
// tensor product evaluated in one call.
#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {

// The break points normalised, the first 0 and the last exactly 1.
int BreakList(const double *b, int nsegs, gdx__ParmList *list)
{
    auto *values = static_cast<double *>(gdx__HeapAlloc(static_cast<std::size_t>(nsegs + 1) * sizeof(double)));
    if (!values)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::free(list->values);
    list->values = values;
    // Breaks 2, 3, 6 become 0, 0.25, 1. The ends are then set outright, so that rounding cannot
    // move them off 0 and 1.
    for (int k = 0; k < nsegs; ++k)
        values[k] = (b[k] - b[0]) / (b[nsegs] - b[0]);
    values[0] = 0.0;
    values[nsegs] = 1.0;
    list->count = nsegs + 1;
    return gdx__ApproxMeshFinishList(list);
}

// pps values per segment: the start of the range, then per segment the values after its
// start.
int PerSegList(const double *b, int nsegs, int pps, gdx__ParmList *list)
{
    // Neighbouring segments share their break point, so each adds pps - 1 values to the single
    // start value: 3 per segment over 2 segments make 5.
    const std::size_t n = static_cast<std::size_t>(pps - 1) * nsegs + 1;
    auto *values = static_cast<double *>(gdx__HeapAlloc(n * sizeof(double)));
    if (!values)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::free(list->values);
    list->values = values;
    const double len = b[nsegs] - b[0];
    std::size_t k = 0;
    values[k++] = 0.0;
    for (int s = 0; s < nsegs; ++s)
        for (int m = 1; m < pps; ++m) {
            // Breaks 0, 1, 4 with pps = 3 give 0, 0.125, 0.25, 0.625, 1: the spacing follows the
            // length of each segment.
            const double x = (b[s] + m * (b[s + 1] - b[s]) / (pps - 1) - b[0]) / len;
            values[k++] = x <= GDX_NORM_LOW ? 0.0 : x >= GDX_NORM_HIGH ? 1.0 : x;
        }
    values[n - 1] = 1.0;
    list->count = static_cast<int>(n);
    return 0;
}

// Fills the list of one direction, u for dir 0 and v for dir 1, from the settings alone, with no
// trial line. The plain count uses num_u_points for both directions.
int DirectList(const gdx_spline_surf *rec, const gdx_ApproxWorkspace *ws, int dir, gdx__ParmList *list)
{
    const gdx_ApproxSettings *set = ws->settings;
    const int degree = dir == 0 ? rec->u_degree : rec->v_degree;
    const int nsegs = dir == 0 ? rec->nusegs : rec->nvsegs;
    const double *b = dir == 0 ? rec->ubrkpt : rec->vbrkpt;
    // A straight direction: its break points, where the surface may kink.
    if (ws->method == GDX_NUM_OF_POINTS_OR_LINEAR && degree < 2)
        return BreakList(b, nsegs, list);
    if (ws->method == GDX_NUM_OF_POINTS_PER_SEG) {
        const int pps = dir == 0 ? set->u_pnts_per_seg : set->v_pnts_per_seg;
        // A single segment with two points, or a count below 2, leaves no inner values; the list
        // is then just two even ones.
        if ((pps - 1) * nsegs + 1 > 2)
            return PerSegList(b, nsegs, pps, list);
        return gdx__ApproxMeshEvenList(2, list);
    }
    return gdx__ApproxMeshEvenList(set->num_u_points, list);
}

// Gives the iso line routine the signature gdx__ApproxMeshTrialLine is passed; the line always
// spans the full normalised range.
int IsoLine(const void *record, int direction, double t)
{
    return gdx__ApproxSplineSurfIso(GDX_NORMALISED, static_cast<const gdx_spline_surf *>(record), direction, t, 0.0,
                                    1.0);
}

// Builds the lists from trial lines drawn under the workspace's settings. Lines along u at several
// fixed v fill U, then a line along v at every value of U fills V.
int IsoLists(const gdx_spline_surf *rec, gdx_ApproxWorkspace *ws, gdx__ParmList *U, gdx__ParmList *V)
{
    gdx__ApproxPointTypeGuard guard(ws); // point type 2 while the trial lines are drawn
    if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    int drawn = 0;
    if (int status = gdx__ApproxMeshTrialLine(IsoLine, rec, 1, 0.0, 1, U, &drawn))
        return status;
    if (rec->u_degree > 1)
        if (int status = gdx__ApproxMeshTrialLine(IsoLine, rec, 1, 1.0, 1, U, &drawn))
            return status;
    const int q = rec->v_degree;
    // A direction straight in v needs no trial lines along v; its break points are the only places
    // where it can bend.
    if (q < 2) {
        if (int status = gdx__ApproxMeshFinishList(U))
            return status;
        return BreakList(rec->vbrkpt, rec->nvsegs, V);
    }
    // Inner lines at k / q: degree 3 in v adds lines at 1/3 and 2/3 to those at the borders.
    for (int k = 1; k < q; ++k) {
        const double v = static_cast<double>(k) / q;
        if (int status = gdx__ApproxMeshTrialLine(IsoLine, rec, 1, v < 1.0 ? v : 1.0, 1, U, &drawn))
            return status;
    }
    // U has to be finished before the loop below, which draws one line for each of its values.
    if (int status = gdx__ApproxMeshFinishList(U))
        return status;
    for (int i = 0; i < U->count; ++i)
        if (int status = gdx__ApproxMeshTrialLine(IsoLine, rec, 0, U->values[i], 2, V, &drawn))
            return status;
    return gdx__ApproxMeshFinishList(V);
}

} // namespace

// Makes the U and V lists, directly or from trial lines, then reserves the grid, evaluates it
// straight into the workspace and has gdx__ApproxMeshGridRows form the rows. U and V must be
// complete before the reservation, which needs their counts.
int gdx__ApproxSplineSurfMesh(int flags, const gdx_spline_surf *rec)
{
    (void)flags;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // The range tests are negated comparisons, so a NaN break point at either end is refused along
    // with an empty or reversed range. BreakList and PerSegList divide by these lengths.
    if (!rec || !ws->settings || rec->nusegs < 1 || rec->nvsegs < 1 || !rec->ubrkpt || !rec->vbrkpt ||
        !(rec->ubrkpt[rec->nusegs] > rec->ubrkpt[0]) || !(rec->vbrkpt[rec->nvsegs] > rec->vbrkpt[0]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    const int m = ws->method;
    // A count per segment combined with a nonzero tolerance goes to the trial lines, as does
    // count-or-linear when both degrees are below 2.
    const bool direct = m == GDX_NUM_OF_POINTS || (m == GDX_NUM_OF_POINTS_PER_SEG && ws->tolerance == 0.0) ||
                        (m == GDX_NUM_OF_POINTS_OR_LINEAR && (rec->u_degree > 1 || rec->v_degree > 1));
    gdx__ParmList U, V;
    if (direct) {
        if (int status = DirectList(rec, ws, 0, &U))
            return status;
        if (int status = DirectList(rec, ws, 1, &V))
            return status;
    } else if (int status = IsoLists(rec, ws, &U, &V)) {
        return status;
    }

    if (int status = gdx__ApproxMeshReserve(U.count, V.count))
        return status;
    // The grid is written from the first free point onwards, so the reservation must come first.
    if (int status = gdx__EvalSplineSurfGrid(GDX_NORMALISED, rec, U.values, U.count, V.values, V.count,
                                             ws->points[ws->num_points]))
        return status;
    return gdx__ApproxMeshGridRows(U.values, U.count, V.values, V.count);
}
