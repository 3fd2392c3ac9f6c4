// gdx__RemoveNurbSurfKnots - removes every interior u and then v knot of a NURB surface
// whose removal keeps every row (column) within a tolerance.
#include <algorithm>
#include <cstddef>

#include "bsp_private.h"
#include "gdx_private.h"

int gdx__RemoveNurbSurfKnots(int /*flags*/, gdx_nurb_surf *rec, double tol, int *removed)
{
    *removed = 0;
    if (const int status = bsp__CheckSurf(rec))
        return status;
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    int nu = rec->num_of_u_ctrl_pts, nv = rec->num_of_v_ctrl_pts;
    // The net as rows (lines along u), point (i, j) at (j nu + i).
    std::vector<double> net(static_cast<std::size_t>(4) * nu * nv);
    for (int j = 0; j < nv; ++j)
        std::copy(rec->ctrl_pts[j], rec->ctrl_pts[j] + 4 * nu, net.begin() + 4 * static_cast<std::ptrdiff_t>(j) * nu);
    const int rational = rec->rational != 0;
    const double w0 = rec->ctrl_pts[0][3];
    std::vector<double> u_knots(rec->u_knots, rec->u_knots + rec->num_of_u_knots);
    std::vector<double> v_knots(rec->v_knots, rec->v_knots + rec->num_of_v_knots);
    int total = 0;
    if (rec->u_order <= nu - 1) {
        bsp__RemovalSet set{u_knots, rec->u_degree, nv, nu, nu, net, rational, w0};
        const int t = bsp__RemoveAllKnots(set, tol * tol, zero, 0);
        if (t > 0) {
            u_knots = set.knots;
            // Rows keep their stride nu in the set: pack them to the new count.
            for (int j = 0; j < nv; ++j)
                std::copy_n(set.pts.begin() + 4 * static_cast<std::ptrdiff_t>(j) * nu, 4 * set.count,
                            net.begin() + 4 * static_cast<std::ptrdiff_t>(j) * set.count);
            nu = set.count;
            net.resize(static_cast<std::size_t>(4) * nu * nv);
            total += t;
        }
    }
    if (rec->v_order <= nv - 1) {
        // Columns as lines along v: point (i, j) at (i nv + j).
        std::vector<double> cols(net.size());
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i)
                std::copy_n(net.begin() + 4 * (static_cast<std::ptrdiff_t>(j) * nu + i), 4,
                            cols.begin() + 4 * (static_cast<std::ptrdiff_t>(i) * nv + j));
        bsp__RemovalSet set{v_knots, rec->v_degree, nu, nv, nv, cols, rational, w0};
        const int t = bsp__RemoveAllKnots(set, tol * tol, zero, 0);
        if (t > 0) {
            v_knots = set.knots;
            const int new_nv = set.count;
            net.assign(static_cast<std::size_t>(4) * nu * new_nv, 0.0);
            for (int i = 0; i < nu; ++i)
                for (int j = 0; j < new_nv; ++j)
                    std::copy_n(set.pts.begin() + 4 * (static_cast<std::ptrdiff_t>(i) * nv + j), 4,
                                net.begin() + 4 * (static_cast<std::ptrdiff_t>(j) * nu + i));
            nv = new_nv;
            total += t;
        }
    }
    if (total == 0)
        return 0;
    if (const int status = bsp__SetSurfArrays(rec, u_knots.data(), static_cast<int>(u_knots.size()), v_knots.data(),
                                              static_cast<int>(v_knots.size()), net.data(), nu, nv))
        return status;
    *removed = total;
    return 0;
}
