// gdx__LimitNurbSurfKnotMult - caps the knot multiplicities of both directions of a NURB
// surface at the order for end knots and at the degree for interior knots.
#include "bsp_private.h"

// Treats both directions of the surface in one pass: the surplus knots of u and v are marked
// first, then knots and control net are rebuilt together, and gdx__ReduceSurfInteriorKnotMult
// handles what remains inside. Since both directions are examined before the rebuild, an error in
// v returns before the u arrays are replaced.
int gdx__LimitNurbSurfKnotMult(int, gdx_nurb_surf *rec, int *modified)
{
    if (modified != nullptr)
        *modified = 0;
    if (int rc = bsp__CheckSurf(rec))
        return rc;
    const int Ku = rec->num_of_u_knots, Kv = rec->num_of_v_knots;
    const int nu = rec->num_of_u_ctrl_pts, nv = rec->num_of_v_ctrl_pts;
    std::unique_ptr<char, bsp__FreeDeleter> drop(static_cast<char *>(gdx__HeapAlloc(static_cast<std::size_t>(Ku + Kv))));
    if (!drop)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_ERROR);
    char *du = drop.get();
    // One block holds both sets of marks, Ku bytes for u followed by Kv bytes for v.
    char *dv = drop.get() + Ku;
    int dropped_u = 0, dropped_v = 0, interior_u = 0, interior_v = 0;
    if (int rc = bsp__KnotSurplus(rec->u_knots, Ku, rec->u_degree, du, &dropped_u, &interior_u))
        return rc;
    if (int rc = bsp__KnotSurplus(rec->v_knots, Kv, rec->v_degree, dv, &dropped_v, &interior_v))
        return rc;
    if (dropped_u + dropped_v > 0) {
        // Columns (u) and rows (v) of the surplus indices go with their knots.
        bsp__HeapDoubles uk(bsp__AllocDoubles(static_cast<std::size_t>(Ku)));
        bsp__HeapDoubles vk(bsp__AllocDoubles(static_cast<std::size_t>(Kv)));
        bsp__HeapDoubles net(bsp__AllocDoubles(4 * static_cast<std::size_t>(nu) * nv));
        if (!uk || !vk || !net)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_ERROR);
        int ku = 0, kv = 0;
        for (int i = 0; i < Ku; ++i)
            if (!du[i])
                uk[ku++] = rec->u_knots[i];
        for (int i = 0; i < Kv; ++i)
            if (!dv[i])
                vk[kv++] = rec->v_knots[i];
        // Each dropped knot counts as one lost column or row, so the marks must lie below nu and
        // nv for these sizes to match what the loop copies.
        const int ru = nu - dropped_u, rv = nv - dropped_v;
        double *out = net.get();
        for (int j = 0; j < nv; ++j) {
            if (dv[j])
                continue;
            for (int i = 0; i < nu; ++i)
                if (!du[i]) {
                    // The kept points are packed without gaps, row after row. A net of 5 by 4 that
                    // loses one u index becomes 4 rows of 4 points, 64 doubles.
                    std::memcpy(out, rec->ctrl_pts[j] + 4 * i, sizeof(double) * 4);
                    out += 4;
                }
        }
        if (int rc = bsp__SetSurfArrays(rec, uk.get(), ku, vk.get(), kv, net.get(), ru, rv))
            return rc;
        if (modified != nullptr)
            *modified = 1;
    }
    if (interior_u || interior_v) {
        if (modified != nullptr)
            *modified = 1;
        return gdx__ReduceSurfInteriorKnotMult(0, rec);
    }
    return 0;
}
