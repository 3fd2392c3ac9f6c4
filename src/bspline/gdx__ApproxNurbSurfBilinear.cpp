// gdx__ApproxNurbSurfBilinear - a degree 1 x 1 NURB surface through the points of a
// surface's linear-approximation mesh.
#include <cmath>

#include "bsp_private.h"
#include "eam.h"
#include "gdx_approx_private.h"

namespace {

// The workspace of the mesh, popped on every return.
struct WorkspaceGuard {
    bool open = false;
    ~WorkspaceGuard()
    {
        // A failed gdx_NewApproxWorkspace leaves open false, so nothing that was not pushed gets
        // popped.
        if (open)
            gdx_FreeApproxWorkspace();
    }
};

} // namespace

// Meshes the surface in a nested approximation workspace, then turns the mesh grid into knots and
// control points with unit weights. The record is built only after the workspace is released, and
// the result stays null unless every step succeeds.
int gdx__ApproxNurbSurfBilinear(int flags, int model, const gdx_nurb_surf *surf, double tol, gdx_nurb_surf **result)
{
    (void)flags;
    if (result)
        *result = nullptr;
    if (!surf || !result)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // Written as a negated comparison so that a NaN tolerance is refused too.
    if (!(tol > GDX_MIN_APPROX_TOLERANCE) || !std::isfinite(tol))
        return mpm_IssueMessage(0, GDX_INVALIDTOLERANCE, MPM_ERROR);

    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    WorkspaceGuard guard;
    if (int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc))
        return status;
    guard.open = true;
    // This points into the workspace just pushed, so it must not be read after
    // gdx_FreeApproxWorkspace.
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    gdx_SetApproxAuxFlag(0);
    if (int status = gdx_SetApproxTolerance(tol / 2))
        return status;
    if (int status = gdx_SetApproxMethod(GDX_TOLERANCE))
        return status;
    if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    if (int status = gdx__ApproxNurbSurfMesh(0, surf))
        return status;

    const int nu = ws->num_chains;
    const int nv = ws->num_strips > 0 ? ws->strip_ends[0] : 0;
    // The indexing below needs a full grid of nu chains with nv points each, and the parameters
    // stored with the points.
    if (nu < 2 || nv < 2 || ws->num_points != nu * nv || !ws->parms)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    // Knots on the source's bounds, the end values doubled.
    bsp__HeapDoubles uk(bsp__AllocDoubles(static_cast<std::size_t>(nu) + 2));
    bsp__HeapDoubles vk(bsp__AllocDoubles(static_cast<std::size_t>(nv) + 2));
    bsp__HeapDoubles net(bsp__AllocDoubles(4 * static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv)));
    if (!uk || !vk || !net)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    const double *ub = surf->u_bounds, *vb = surf->v_bounds;
    for (int i = 0; i < nu; ++i) {
        // The stored parameters act as fractions of the range: bounds 2 to 6 with s = 0.25 give
        // the knot 3. The two ends take the bounds themselves, so rounding cannot shift them.
        const double s = ws->parms[static_cast<std::size_t>(i) * nv][0];
        uk[static_cast<std::size_t>(i) + 1] = i == 0 ? ub[0] : i == nu - 1 ? ub[1] : ub[0] + s * (ub[1] - ub[0]);
    }
    for (int j = 0; j < nv; ++j) {
        const double s = ws->parms[j][1];
        vk[static_cast<std::size_t>(j) + 1] = j == 0 ? vb[0] : j == nv - 1 ? vb[1] : vb[0] + s * (vb[1] - vb[0]);
    }
    // Degree 1 needs nu + 2 knots: for nu = 3 they are a, a, m, b, b.
    uk[0] = uk[1];
    uk[static_cast<std::size_t>(nu) + 1] = uk[static_cast<std::size_t>(nu)];
    vk[0] = vk[1];
    vk[static_cast<std::size_t>(nv) + 1] = vk[static_cast<std::size_t>(nv)];
    // Control point (i, j), row j of the net, is mesh point i nv + j.
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const double *p = ws->points[static_cast<std::size_t>(i) * nv + j];
            // The mesh runs fastest along v and the net along u, so the indices swap: with nu = 3
            // and nv = 2, point (1, 1) is mesh point 3 but net point 4.
            double *c = net.get() + 4 * (static_cast<std::size_t>(j) * nu + i);
            c[0] = p[0];
            c[1] = p[1];
            c[2] = p[2];
            c[3] = 1.0;
        }
    gdx_FreeApproxWorkspace();
    // Clearing the flag keeps the guard from popping a second workspace, which could belong to a
    // caller.
    guard.open = false;

    gdx_nurb_surf *s = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), reinterpret_cast<void **>(&s)))
        return status;
    s->type = GDX_NSURF_GENERAL;
    s->u_degree = s->v_degree = 1;
    s->u_order = s->v_order = 2;
    s->rational = 0;
    s->u_periodic = s->v_periodic = 0;
    // No guard owns the new record, so each failure from here on has to free it by hand.
    if (int status = bsp__SetSurfArrays(s, uk.get(), nu + 2, vk.get(), nv + 2, net.get(), nu, nv)) {
        mda_FreeMem(0, s);
        return status;
    }
    s->u_bounds[0] = uk[0];
    s->u_bounds[1] = uk[static_cast<std::size_t>(nu) + 1];
    s->v_bounds[0] = vk[0];
    s->v_bounds[1] = vk[static_cast<std::size_t>(nv) + 1];
    mda_SetOrigPtr(0, s, surf->header.origin);
    if (int status = gdx__SetNurbSurfClosed(0, s, tol)) {
        mda_FreeMem(0, s);
        return status;
    }
    *result = s;
    return 0;
}
