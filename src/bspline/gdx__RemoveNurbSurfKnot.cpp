// gdx__RemoveNurbSurfKnot - removes one u or v knot value of a surface up to a number of
// times, every row (column) of the net within a tolerance.
#include <cstddef>
#include <cstring>
#include <vector>

#include "bsp_private.h"

int gdx__RemoveNurbSurfKnot(int flags, gdx_nurb_surf *surf, double u, int times, double tol, int *removed)
{
    if (int rc = bsp__CheckSurf(surf))
        return rc;
    *removed = 0;
    const bool in_u = (flags & GDX_REMOVE_U_KNOT) != 0;
    const int nu = surf->num_of_u_ctrl_pts, nv = surf->num_of_v_ctrl_pts;
    const int degree = in_u ? surf->u_degree : surf->v_degree;
    const int num_of_knots = in_u ? surf->num_of_u_knots : surf->num_of_v_knots;
    const double *knots = in_u ? surf->u_knots : surf->v_knots;
    bsp__SingleRemovalSite site{};
    if (!bsp__SingleRemoval(knots, num_of_knots, degree, u, times, tol, surf->rational != 0, &site))
        return 0;
    // The working copy of the net (rows of nu points, contiguous), the knots of the
    // direction and the temporary points of every line, all before anything changes.
    const std::size_t row = 4 * static_cast<std::size_t>(nu);
    const int lines_count = in_u ? nv : nu;
    bsp__HeapDoubles net(bsp__AllocDoubles(row * nv));
    bsp__HeapDoubles temp(bsp__AllocDoubles(4 * static_cast<std::size_t>(lines_count) * BSP_REMOVAL_TEMP));
    if (!net || !temp)
        return bsp__NoMemory();
    std::vector<double> U(knots, knots + num_of_knots);
    for (int j = 0; j < nv; ++j)
        std::memcpy(net.get() + j * row, surf->ctrl_pts[j], sizeof(double) * row);
    const bsp__RemovalLines lines = in_u ? bsp__RemovalLines{net.get(), nv, row, 4}
                                         : bsp__RemovalLines{net.get(), nu, 4, row};
    const int n = in_u ? nu : nv;
    const int t = bsp__RemoveKnotLines(U.data(), num_of_knots - 1, n, degree, u, site.r, site.s, site.num, site.rule,
                                       lines, temp.get());
    if (t == 0)
        return 0;
    int new_nu = nu, new_nv = nv;
    if (in_u) {
        // Each row kept its stride: pack the rows to the new count.
        new_nu = nu - t;
        for (int j = 1; j < nv; ++j)
            std::memmove(net.get() + j * 4 * static_cast<std::size_t>(new_nu), net.get() + j * row,
                         sizeof(double) * 4 * static_cast<std::size_t>(new_nu));
    } else {
        new_nv = nv - t; // the rows that went were moved out from the end
    }
    const int new_count = num_of_knots - t;
    const double *uk = in_u ? U.data() : surf->u_knots;
    const double *vk = in_u ? surf->v_knots : U.data();
    if (int rc = bsp__SetSurfArrays(surf, uk, in_u ? new_count : surf->num_of_u_knots, vk,
                                    in_u ? surf->num_of_v_knots : new_count, net.get(), new_nu, new_nv))
        return rc;
    *removed = t;
    return 0;
}
