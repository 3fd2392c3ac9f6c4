// gdx__ApproxNurbSurfMesh - the mesh of a NURB surface: two lists of normalised
// parameters, taken from the counts or from trial iso lines, and the grid of their
// tensor product evaluated in one call.
#include "bsp.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {

double Normalise(double x, const double b[2])
{
    const double s = (x - b[0]) / (b[1] - b[0]);
    return s <= GDX_NORM_LOW ? 0.0 : s >= GDX_NORM_HIGH ? 1.0 : s;
}

// The distinct knots (their values in order) of one direction.
struct Distinct {
    int count = 0;
    double *values = nullptr;
    int *mults = nullptr;
    ~Distinct()
    {
        std::free(values);
        std::free(mults);
    }
};

// Per segment: from the lower bound over the distinct knots to the upper one, each span
// gives pps values (2 when it is no longer than KNOT_TOL) after its start.
int PerSegList(const double *knots, int num_knots, const double b[2], int pps, gdx__ParmList *list)
{
    Distinct d;
    if (int status = gdx__DistinctKnots(0, num_knots, knots, &d.count, &d.values, &d.mults))
        return status;
    const std::size_t cap = static_cast<std::size_t>(d.count + 1) * (pps > 2 ? pps - 1 : 1) + 1;
    auto *values = static_cast<double *>(gdx__HeapAlloc(cap * sizeof(double)));
    if (!values)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::free(list->values);
    list->values = values;
    int n = 0;
    values[n++] = 0.0;
    double a = b[0];
    for (int k = 0; k <= d.count && a < b[1]; ++k) {
        if (k < d.count && d.values[k] <= a)
            continue;
        const double e = (k < d.count && d.values[k] < b[1]) ? d.values[k] : b[1];
        const int m = e - a > gdx_Tolerances->KNOT_TOL ? pps : 2;
        for (int s = 1; s < m; ++s)
            values[n++] = Normalise(a + s * (e - a) / (m - 1), b);
        a = e;
    }
    values[n - 1] = 1.0;
    list->count = n;
    return 0;
}

// A direction of degree 1 or less: the bounds and the distinct knots between them, so
// that every kink of the surface is a row or column of the mesh.
int KnotList(const double *knots, int num_knots, const double b[2], gdx__ParmList *list)
{
    Distinct d;
    if (int status = gdx__DistinctKnots(0, num_knots, knots, &d.count, &d.values, &d.mults))
        return status;
    auto *values = static_cast<double *>(gdx__HeapAlloc(static_cast<std::size_t>(d.count + 2) * sizeof(double)));
    if (!values)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::free(list->values);
    list->values = values;
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    int n = 0;
    values[n++] = 0.0;
    for (int k = 0; k < d.count; ++k) {
        const double s = Normalise(d.values[k], b);
        if (s > values[n - 1] + tol && s < 1.0 - tol)
            values[n++] = s;
    }
    values[n++] = 1.0;
    list->count = n;
    return 0;
}

// The direct list of one direction (0 u, 1 v).
int DirectList(const gdx_nurb_surf *rec, const gdx_ApproxWorkspace *ws, int dir, gdx__ParmList *list)
{
    const gdx_ApproxSettings *set = ws->settings;
    const int degree = dir == 0 ? rec->u_degree : rec->v_degree;
    const double *knots = dir == 0 ? rec->u_knots : rec->v_knots;
    const int num_knots = dir == 0 ? rec->num_of_u_knots : rec->num_of_v_knots;
    const double *b = dir == 0 ? rec->u_bounds : rec->v_bounds;
    if (ws->method == GDX_NUM_OF_POINTS_OR_LINEAR && degree <= 1)
        return KnotList(knots, num_knots, b, list);
    if (ws->method == GDX_NUM_OF_POINTS_PER_SEG) {
        const int pps = dir == 0 ? set->u_pnts_per_seg : set->v_pnts_per_seg;
        return PerSegList(knots, num_knots, b, pps < 2 ? 2 : pps, list);
    }
    return gdx__ApproxMeshEvenList(set->num_u_points, list);
}

int IsoLine(const void *record, int direction, double t)
{
    return gdx__ApproxNurbSurfIso(GDX_NORMALISED, static_cast<const gdx_nurb_surf *>(record), direction, t, 0.0, 1.0);
}

// The lists from trial iso lines: U from the lines of constant v at 0 (or 1), at 1 and,
// for a curved v direction, at its interior fractions; V from the lines of constant u
// at every value of U, or from the knots of a straight v direction.
int IsoLists(const gdx_nurb_surf *rec, gdx_ApproxWorkspace *ws, gdx__ParmList *U, gdx__ParmList *V)
{
    gdx__ApproxPointTypeGuard guard(ws); // point type 2 while the trial lines are drawn
    if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    int drawn = 0;
    if (int status = gdx__ApproxMeshTrialLine(IsoLine, rec, 1, 0.0, 1, U, &drawn))
        return status;
    if (drawn < 2) {
        std::free(U->values);
        U->values = nullptr;
        U->count = 0;
        if (int status = gdx__ApproxMeshTrialLine(IsoLine, rec, 1, 1.0, 1, U, &drawn))
            return status;
    }
    if (drawn < 3)
        if (int status = gdx__ApproxMeshEvenList(2, U))
            return status;
    if (rec->u_degree > 1)
        if (int status = gdx__ApproxMeshTrialLine(IsoLine, rec, 1, 1.0, 1, U, &drawn))
            return status;
    if (int status = gdx__ApproxMeshFinishList(U))
        return status;
    const int q = rec->v_degree;
    if (q <= 1)
        return KnotList(rec->v_knots, rec->num_of_v_knots, rec->v_bounds, V);
    for (int k = 1; k < q; ++k) {
        const double v = static_cast<double>(k) / q;
        if (int status = gdx__ApproxMeshTrialLine(IsoLine, rec, 1, v < 1.0 ? v : 1.0, 1, U, &drawn))
            return status;
    }
    if (int status = gdx__ApproxMeshFinishList(U))
        return status;
    for (int i = 0; i < U->count; ++i) {
        if (int status = gdx__ApproxMeshTrialLine(IsoLine, rec, 0, U->values[i], 2, V, &drawn))
            return status;
        if (i == 0 && drawn < 3)
            if (int status = gdx__ApproxMeshEvenList(2, V))
                return status;
    }
    return gdx__ApproxMeshFinishList(V);
}

} // namespace

int gdx__ApproxNurbSurfMesh(int flags, const gdx_nurb_surf *rec)
{
    (void)flags;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!rec || !ws->settings)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_NurbSurfEval ev;
    if (int status = gdx__InitNurbSurfEval(rec, &ev))
        return status;
    if (!(rec->u_bounds[1] > rec->u_bounds[0]) || !(rec->v_bounds[1] > rec->v_bounds[0]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    const int m = ws->method;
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
    if (int status = gdx__EvalNurbSurfGrid(GDX_NORMALISED, rec, U.values, U.count, V.values, V.count,
                                           ws->points[ws->num_points]))
        return status;
    return gdx__ApproxMeshGridRows(U.values, U.count, V.values, V.count);
}
