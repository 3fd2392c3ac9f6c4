// gdx__ElevateNurbSurfDegree - raises the u or the v degree of a NURB surface by one, in
// place.
#include "bsp_private.h"
#include "gdx_private.h"

int gdx__ElevateNurbSurfDegree(int flags, gdx_nurb_surf *surf)
{
    if (surf == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const bool in_u = (flags & GDX_ELEVATE_U) != 0;
    if ((in_u ? surf->u_degree : surf->v_degree) + 1 > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    if (int rc = bsp__CheckSurf(surf))
        return rc;
    const int p = in_u ? surf->u_degree : surf->v_degree;
    const int n = in_u ? surf->num_of_u_ctrl_pts : surf->num_of_v_ctrl_pts;
    const int c = in_u ? surf->num_of_u_knots : surf->num_of_v_knots;
    const double *U = in_u ? surf->u_knots : surf->v_knots;
    const int nu = surf->num_of_u_ctrl_pts;
    const int nv = surf->num_of_v_ctrl_pts;
    const int lines = in_u ? nv : nu;

    const int new_knots = bsp__ElevatedKnots(U, p, n, nullptr);
    const int new_n = new_knots - (p + 2);
    const int new_nu = in_u ? new_n : nu;
    const int new_nv = in_u ? nv : new_n;
    const std::size_t old_doubles = 4 * static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv);
    const std::size_t new_doubles = 4 * static_cast<std::size_t>(new_nu) * static_cast<std::size_t>(new_nv);
    if (new_doubles * sizeof(double) > 0x7fffffff)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);

    bsp__HeapDoubles V(static_cast<double *>(gdx__HeapAlloc(sizeof(double) * static_cast<std::size_t>(new_knots))));
    if (!V)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    bsp__HeapDoubles net(static_cast<double *>(gdx__HeapAlloc(sizeof(double) * old_doubles)));
    if (!net)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    bsp__HeapDoubles out(static_cast<double *>(gdx__HeapAlloc(sizeof(double) * new_doubles)));
    if (!out)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::unique_ptr<int[], bsp__FreeDeleter> spans(
        static_cast<int *>(gdx__HeapAlloc(sizeof(int) * static_cast<std::size_t>(new_n))));
    if (!spans)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);

    // The net as one contiguous block, row after row.
    for (int j = 0; j < nv; ++j)
        std::memcpy(net.get() + 4 * static_cast<std::size_t>(j) * nu, surf->ctrl_pts[j],
                    sizeof(double) * 4 * static_cast<std::size_t>(nu));
    bsp__ElevatedKnots(U, p, n, V.get());
    bsp__ElevationSpans(U, c, V.get(), new_n, spans.get());
    const bool clamped_start = U[0] == U[p];
    const bool clamped_end = U[n] == U[c - 1];
    const bsp__ElevateDirection dir{U, p, n, V.get(), new_n, spans.get(), clamped_start, clamped_end};
    // A u line is a row (points 4 doubles apart), a v line a column (one row apart).
    for (int line = 0; line < lines; ++line) {
        if (in_u)
            bsp__ElevateLine(dir, net.get() + 4 * static_cast<std::size_t>(line) * nu, 4,
                             out.get() + 4 * static_cast<std::size_t>(line) * new_nu, 4);
        else
            bsp__ElevateLine(dir, net.get() + 4 * static_cast<std::size_t>(line), 4 * static_cast<std::size_t>(nu),
                             out.get() + 4 * static_cast<std::size_t>(line), 4 * static_cast<std::size_t>(new_nu));
    }

    // Both blocks get their new sizes before anything is written into the record, so a
    // failure leaves the surface as it was.
    double **knot_field = in_u ? &surf->u_knots : &surf->v_knots;
    double *knots = nullptr;
    if (int rc = mda_ReallocMem(0, surf, *knot_field, static_cast<int32_t>(sizeof(double) * new_knots), &knots))
        return rc;
    *knot_field = knots;
    // The chain names the variable given for the new net: it must be the record's own
    // field, never a local that dies with this call.
    if (int rc = mda_ReallocArray(0, surf, surf->ctrl_pts, static_cast<int32_t>(sizeof(double)), &surf->ctrl_pts, 2,
                                  new_nv, 4 * new_nu))
        return rc;
    double **rows = surf->ctrl_pts;
    std::memcpy(*knot_field, V.get(), sizeof(double) * static_cast<std::size_t>(new_knots));
    for (int j = 0; j < new_nv; ++j)
        std::memcpy(rows[j], out.get() + 4 * static_cast<std::size_t>(j) * new_nu,
                    sizeof(double) * 4 * static_cast<std::size_t>(new_nu));
    if (in_u) {
        surf->u_degree = p + 1;
        surf->num_of_u_knots = new_knots;
        surf->num_of_u_ctrl_pts = new_nu;
        surf->u_coords = 4 * new_nu;
    } else {
        surf->v_degree = p + 1;
        surf->num_of_v_knots = new_knots;
        surf->num_of_v_ctrl_pts = new_nv;
    }
    surf->u_order = surf->u_degree + 1;
    surf->v_order = surf->v_degree + 1;
    // An unclamped direction comes back clamped at its domain ends.
    if (!clamped_start || !clamped_end) {
        if (in_u)
            surf->u_periodic = 0;
        else
            surf->v_periodic = 0;
    }
    return 0;
}
