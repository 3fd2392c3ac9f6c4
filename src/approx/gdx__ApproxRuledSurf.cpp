// gdx__ApproxRuledSurf - the iso-line net of a ruled surface: the rulings, and lines
// across them at the merged parameters of both rails.
#include <algorithm>
#include <cstdlib>

#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {
// The two rail points at the surface's u = t (the first rail runs backwards with
// end_flag).
int Rails(const gdx_ruled_surf *rec, double t, double P1[3], double P2[3])
{
    double C[1][3];
    // With end_flag set, t = 0.25 reads the first rail at 0.75 and the second at 0.25, so a ruling
    // joins opposite parameters.
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->first_curve, rec->end_flag ? 1.0 - t : t, 0, C))
        return status;
    std::copy(C[0], C[0] + 3, P1);
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->second_curve, t, 0, C))
        return status;
    std::copy(C[0], C[0] + 3, P2);
    return 0;
}

// Writes without a capacity check, so the caller must have reserved the room first. s = 0 gives P1
// and s = 1 gives P2.
int Add(gdx_ApproxWorkspace *ws, const double P1[3], const double P2[3], double t, double s)
{
    double *p = ws->points[ws->num_points++];
    for (int c = 0; c < 3; ++c)
        p[c] = (1.0 - s) * P1[c] + s * P2[c];
    return gdx__ApproxStoreSurfParm(t, s, 0.0, 0.0, 1.0, 1.0);
}

// The sorted parameters of both rails in the surface's u, merged.
int RailParms(const gdx_ruled_surf *rec, int *n, double **list)
{
    // The rails are approximated in a workspace of their own, so their points do not mix with the
    // net's.
    gdx__NestedWorkspace nested;
    if (int status = nested.Open())
        return status;
    gdx_ApproxWorkspace *inner = gdx_ApproxWorkspaceStack;
    inner->aux_flag = 0;
    if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    if (int status = gdx__ApproxCurveEntity(0, rec->first_curve))
        return status;
    if (int status = gdx__CopyApproxCurveParms(n, list))
        return status;
    // The list is in the rail's own direction. Mirroring alone would leave it descending, so it is
    // reversed as well: 0, 0.3, 1 becomes 0, 0.7, 1. A plain 0, 1 list would map onto itself.
    if (rec->end_flag && *n >= 3) {
        double *l = *list;
        std::reverse(l, l + *n);
        for (int i = 0; i < *n; ++i)
            l[i] = 1.0 - l[i];
    }
    // Without this reset the second rail would be appended to the first, and the merge would take
    // in the first rail's parameters again, unmirrored.
    inner->num_points = 0;
    inner->num_chains = 0;
    inner->chain_start = 0;
    if (int status = gdx__ApproxCurveEntity(0, rec->second_curve))
        return status;
    return gdx__MergeParmList(inner->num_points, inner->parms, 1, n, list);
}
} // namespace

int gdx__ApproxRuledSurf(int flags, const gdx_ruled_surf *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->settings->mesh_flag)
        return gdx__ApproxRuledSurfMesh(flags, rec);
    int n = 0;
    double *raw = nullptr;
    // The status is checked only after free_list exists, so a list allocated before a later step
    // failed is still released.
    const int status = RailParms(rec, &n, &raw);
    struct Free {
        double **p;
        ~Free() { std::free(*p); }
    } free_list{&raw};
    if (status != 0)
        return status;
    double ends[2] = {0.0, 1.0};
    // Fewer than two merged parameters cannot span the surface, so the two ends stand in.
    const double *list = n >= 2 ? raw : ends;
    if (n < 2)
        n = 2;

    // A ruling is straight, so its two end points are enough unless a point count is set.
    const int m = std::max(ws->method == GDX_NUM_OF_POINTS ? ws->settings->num_u_points : 2, 2);
    const int nu = ws->u_mesh_curves, nv = ws->v_mesh_curves;
    // Covers every Add below: nv = 2, n = 5, nu = 3 and m = 2 need 2 * 5 + 3 * 2 = 16 points.
    if (int rc = gdx__ApproxReserveNet(nv, n, nu, m))
        return rc;
    double P1[3], P2[3];
    for (int i = 0; i < nu; ++i) {
        const double t = std::min(static_cast<double>(i) / (nu - 1), 1.0);
        if (int rc = Rails(rec, t, P1, P2))
            return rc;
        for (int k = 0; k < m; ++k)
            if (int rc = Add(ws, P1, P2, t, std::min(static_cast<double>(k) / (m - 1), 1.0)))
                return rc;
        if (int rc = gdx__ApproxEndChain())
            return rc;
    }
    // Lines across the rulings at constant s, bending only at the merged parameters, so points of
    // both rails' approximations are represented in each line.
    for (int i = 0; i < nv; ++i) {
        const double s = std::min(static_cast<double>(i) / (nv - 1), 1.0);
        for (int k = 0; k < n; ++k) {
            if (int rc = Rails(rec, list[k], P1, P2))
                return rc;
            if (int rc = Add(ws, P1, P2, list[k], s))
                return rc;
        }
        if (int rc = gdx__ApproxEndChain())
            return rc;
    }
    return 0;
}
