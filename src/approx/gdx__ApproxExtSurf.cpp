// gdx__ApproxExtSurf - the iso-line net of an extruded surface: the generating curve
// approximated once, its parameters reused for the lines along it.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {
// The parameter array is released with std::free, so the default deleter of unique_ptr would not
// match it.
struct FreeList {
    void operator()(double *p) const { std::free(p); }
};

// Appends C(t) + s E with the parameters (t, s).
int Add(gdx_ApproxWorkspace *ws, const double C[3], const double E[3], double t, double s)
{
    // Takes the next slot without a capacity test; gdx__ApproxReserveNet must have made the room
    // first.
    double *p = ws->points[ws->num_points++];
    for (int c = 0; c < 3; ++c)
        p[c] = C[c] + s * E[c];
    return gdx__ApproxStoreSurfParm(t, s, 0.0, 0.0, 1.0, 1.0);
}
} // namespace

int gdx__ApproxExtSurf(int flags, const gdx_ext_surf *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->settings->mesh_flag)
        return gdx__ApproxExtSurfMesh(flags, rec);
    // Lines along the extrusion are straight, so two points do unless a fixed number is asked for.
    const int m = std::max(ws->method == GDX_NUM_OF_POINTS ? ws->settings->num_u_points : 2, 2);

    int n = 0;
    double *raw = nullptr;
    {
        // The curve is approximated in a workspace of its own, so that its points stay out of the
        // net. Inside this block gdx_ApproxWorkspaceStack is the nested workspace, while ws still
        // names the outer one.
        gdx__NestedWorkspace nested;
        if (int status = nested.Open())
            return status;
        gdx_ApproxWorkspaceStack->aux_flag = 0;
        if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
            return status;
        if (int status = gdx__ApproxCurveEntity(0, rec->gen_curve))
            return status;
        // Only the parameters are kept, as a copy that outlives the nested workspace; parms owns
        // it from the end of the block.
        if (int status = gdx__CopyApproxCurveParms(&n, &raw))
            return status;
    }
    std::unique_ptr<double, FreeList> parms(raw);

    const int nu = ws->u_mesh_curves, nv = ws->v_mesh_curves;
    // Room for nu lines of m points and nv lines of n. With nu = 3, m = 2, nv = 4 and n = 10 that
    // is 6 + 40 = 46 points in 7 chains.
    if (int status = gdx__ApproxReserveNet(nu, m, nv, n))
        return status;
    double E[3] = {rec->extrude_vec[0], rec->extrude_vec[1], rec->extrude_vec[2]};
    // Scaling E lets s run from 0 to 1 over the whole height: with v_parm = 5 and a unit vector, s
    // = 0.5 lies 2.5 along it. Without a positive v_parm the vector's own length is the height.
    if (rec->v_parm > 0.0)
        for (double &e : E)
            e *= rec->v_parm;

    double C[1][3];
    for (int i = 0; i < nu; ++i) {
        const double t = std::min(static_cast<double>(i) / (nu - 1), 1.0);
        // The curve point is the same all along a line of constant t, so it is evaluated once per
        // line.
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->gen_curve, t, 0, C))
            return status;
        for (int k = 0; k < m; ++k)
            if (int status = Add(ws, C[0], E, t, std::min(static_cast<double>(k) / (m - 1), 1.0)))
                return status;
        if (int status = gdx__ApproxEndChain())
            return status;
    }
    // Each of these lines is the generating curve shifted by s * E. Reusing the nested run's
    // parameters gives every copy the same spacing as the approximated curve.
    for (int i = 0; i < nv; ++i) {
        const double s = std::min(static_cast<double>(i) / (nv - 1), 1.0);
        for (int k = 0; k < n; ++k) {
            const double t = parms.get()[k];
            if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->gen_curve, t, 0, C))
                return status;
            if (int status = Add(ws, C[0], E, t, s))
                return status;
        }
        if (int status = gdx__ApproxEndChain())
            return status;
    }
    return 0;
}
