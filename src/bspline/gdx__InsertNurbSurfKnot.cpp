// gdx__InsertNurbSurfKnot - knot insertion into one direction of a NURB surface, in
// place.
#include "bsp_private.h"
#include "gdx_private.h"

int gdx__InsertNurbSurfKnot(int flags, gdx_nurb_surf *rec, double t, int times, int *multiplicity)
{
    if (int rc = bsp__CheckSurf(rec))
        return rc;
    const bool in_u = (flags & GDX_INSERT_U_KNOT) != 0;
    const int p = in_u ? rec->u_degree : rec->v_degree;
    const int order = p + 1;
    double *const U = in_u ? rec->u_knots : rec->v_knots;
    const int num_knots = in_u ? rec->num_of_u_knots : rec->num_of_v_knots;
    const int nu = rec->num_of_u_ctrl_pts;
    const int nv = rec->num_of_v_ctrl_pts;
    const int N = in_u ? nu : nv; // points along a line
    const int L = in_u ? nv : nu; // lines

    bsp__InsertSite site;
    if (int rc = bsp__InsertionSite(U, num_knots, order, t, times, &site))
        return rc;
    const int k = site.span;
    const int r = site.count;
    if (r <= 0) {
        if (multiplicity != nullptr)
            *multiplicity = site.existing;
        return 0;
    }

    // The new net, row after row, and the new knots are built aside.
    const int new_nu = in_u ? nu + r : nu;
    const int new_nv = in_u ? nv : nv + r;
    const std::size_t net_doubles = 4 * static_cast<std::size_t>(new_nu) * static_cast<std::size_t>(new_nv);
    const std::size_t new_knots = static_cast<std::size_t>(num_knots + r);
    if (net_doubles * sizeof(double) > 0x7fffffff)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    gdx__Scratch<double> net, V;
    if (int status = net.Alloc(net_doubles))
        return status;
    if (int status = V.Alloc(new_knots))
        return status;

    double **rows = rec->ctrl_pts;
    auto old_point = [&](int line, int idx) -> const double * {
        return in_u ? rows[line] + 4 * idx : rows[idx] + 4 * line;
    };
    auto new_point = [&](int line, int idx) -> double * {
        return in_u ? net.get() + 4 * (static_cast<std::size_t>(line) * new_nu + idx)
                    : net.get() + 4 * (static_cast<std::size_t>(idx) * new_nu + line);
    };

    // The coefficients of the triangle, the same for every line.
    double alpha[GDX_MAX_DEG][GDX_MAX_DEG + 1];
    for (int j = 1; j <= r; ++j)
        for (int i = 0; i <= p - j; ++i)
            alpha[j - 1][i] = (site.t - U[k - p + j + i]) / (U[k + 1 + i] - U[k - p + j + i]);

    double R[GDX_MAX_DEG + 2][4];
    for (int line = 0; line < L; ++line) {
        for (int idx = 0; idx <= k - p; ++idx)
            std::memcpy(new_point(line, idx), old_point(line, idx), sizeof R[0]);
        for (int idx = k; idx < N; ++idx)
            std::memcpy(new_point(line, idx + r), old_point(line, idx), sizeof R[0]);
        for (int j = 0; j <= p; ++j)
            std::memcpy(R[j], old_point(line, k - p + j), sizeof R[j]);
        // Points k - p + 1 ... k + r - 1 of the new line.
        const int base = k - p + 1;
        for (int j = 1; j <= r; ++j) {
            for (int i = 0; i <= p - j; ++i) {
                const double a = alpha[j - 1][i];
                for (int c = 0; c < 4; ++c)
                    R[i][c] = a * R[i + 1][c] + (1.0 - a) * R[i][c];
            }
            std::memcpy(new_point(line, base + j - 1), R[0], sizeof R[0]);
            std::memcpy(new_point(line, base + p + r - 1 - j), R[p - j], sizeof R[0]);
        }
        for (int i = 0; i <= p - r - 2; ++i)
            std::memcpy(new_point(line, base + r + i), R[1 + i], sizeof R[0]);
    }
    bsp__InsertedKnots(U, num_knots, site, V.get());

    // Both blocks get their new sizes before anything is written into the record, so a
    // failure leaves the surface as it was.
    double **knot_field = in_u ? &rec->u_knots : &rec->v_knots;
    double *knots = nullptr;
    if (int rc = mda_ReallocMem(0, rec, *knot_field, static_cast<int32_t>(sizeof(double) * new_knots), &knots))
        return rc;
    *knot_field = knots;
    // The chain names the variable given for the new net: it must be the record's own
    // field, never a local that dies with this call.
    if (int rc = mda_ReallocArray(1, rec, rec->ctrl_pts, static_cast<int32_t>(sizeof(double)), &rec->ctrl_pts, 2,
                                  new_nv, 4 * new_nu))
        return rc;
    double **new_rows = rec->ctrl_pts;
    std::memcpy(*knot_field, V.get(), sizeof(double) * new_knots);
    for (int j = 0; j < new_nv; ++j)
        std::memcpy(new_rows[j], net.get() + 4 * static_cast<std::size_t>(j) * new_nu,
                    sizeof(double) * 4 * static_cast<std::size_t>(new_nu));
    if (in_u) {
        rec->num_of_u_knots += r;
        rec->num_of_u_ctrl_pts = new_nu;
        rec->u_coords = 4 * new_nu;
    } else {
        rec->num_of_v_knots += r;
        rec->num_of_v_ctrl_pts = new_nv;
    }
    if (multiplicity != nullptr)
        *multiplicity = site.existing + r;
    return 0;
}
