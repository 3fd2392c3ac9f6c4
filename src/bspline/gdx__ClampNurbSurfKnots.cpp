// gdx__ClampNurbSurfKnots - clamps the unclamped ends of both directions of a NURB
// surface in place: every row (for u) or column (for v) is clamped as a curve.
#include "bsp_private.h"

namespace {
// Clamps one direction: lines of count points, the point i of line l at
// net(l, i); the knot ends are restored before each line and stay clamped after the last.
template <class At>
int clamp_direction(int degree, int num_of_knots, double *knots, int count, int lines, double *line, At at)
{
    gdx_nurb_curve curve{};
    curve.degree = degree;
    curve.order = degree + 1;
    curve.num_of_knots = num_of_knots;
    curve.num_of_ctrl_pts = count;
    curve.knots = knots;
    curve.ctrl_pts = line;
    const int p = degree;
    double saved[2 * (GDX_MAX_DEG + 1)];
    std::memcpy(saved, knots, sizeof(double) * static_cast<std::size_t>(p));
    std::memcpy(saved + p, knots + num_of_knots - p, sizeof(double) * static_cast<std::size_t>(p));
    for (int l = 0; l < lines; ++l) {
        std::memcpy(knots, saved, sizeof(double) * static_cast<std::size_t>(p));
        std::memcpy(knots + num_of_knots - p, saved + p, sizeof(double) * static_cast<std::size_t>(p));
        for (int i = 0; i < count; ++i)
            std::memcpy(line + 4 * i, at(l, i), sizeof(double) * 4);
        if (int rc = gdx__ClampNurbCurve(0, &curve)) {
            std::memcpy(knots, saved, sizeof(double) * static_cast<std::size_t>(p));
            std::memcpy(knots + num_of_knots - p, saved + p, sizeof(double) * static_cast<std::size_t>(p));
            return rc;
        }
        for (int i = 0; i < count; ++i)
            std::memcpy(at(l, i), line + 4 * i, sizeof(double) * 4);
    }
    return 0;
}
} // namespace

int gdx__ClampNurbSurfKnots(int, int, gdx_nurb_surf *rec)
{
    if (int rc = bsp__CheckSurf(rec))
        return rc;
    const int nu = rec->num_of_u_ctrl_pts;
    const int nv = rec->num_of_v_ctrl_pts;
    const bool clamp_u = !bsp__IsClamped(rec->u_knots, rec->num_of_u_knots, rec->u_degree);
    const bool clamp_v = !bsp__IsClamped(rec->v_knots, rec->num_of_v_knots, rec->v_degree);
    if (!clamp_u && !clamp_v)
        return 0;
    // The clamped net is built in a copy, so a failure leaves the surface as it was.
    bsp__HeapDoubles net(bsp__AllocDoubles(4 * static_cast<std::size_t>(nu) * nv));
    bsp__HeapDoubles line(bsp__AllocDoubles(4 * static_cast<std::size_t>(nu > nv ? nu : nv)));
    bsp__HeapDoubles uk(bsp__AllocDoubles(static_cast<std::size_t>(rec->num_of_u_knots)));
    bsp__HeapDoubles vk(bsp__AllocDoubles(static_cast<std::size_t>(rec->num_of_v_knots)));
    if (!net || !line || !uk || !vk)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    for (int j = 0; j < nv; ++j)
        std::memcpy(net.get() + 4 * static_cast<std::size_t>(j) * nu, rec->ctrl_pts[j],
                    sizeof(double) * 4 * static_cast<std::size_t>(nu));
    std::memcpy(uk.get(), rec->u_knots, sizeof(double) * static_cast<std::size_t>(rec->num_of_u_knots));
    std::memcpy(vk.get(), rec->v_knots, sizeof(double) * static_cast<std::size_t>(rec->num_of_v_knots));
    double *const flat = net.get();
    if (clamp_u) {
        auto at = [&](int row, int i) { return flat + 4 * (static_cast<std::size_t>(row) * nu + i); };
        if (int rc = clamp_direction(rec->u_degree, rec->num_of_u_knots, uk.get(), nu, nv, line.get(), at))
            return rc;
    }
    if (clamp_v) {
        auto at = [&](int column, int j) { return flat + 4 * (static_cast<std::size_t>(j) * nu + column); };
        if (int rc = clamp_direction(rec->v_degree, rec->num_of_v_knots, vk.get(), nv, nu, line.get(), at))
            return rc;
    }
    // Same sizes: the values are written into the record's own blocks.
    std::memcpy(rec->u_knots, uk.get(), sizeof(double) * static_cast<std::size_t>(rec->num_of_u_knots));
    std::memcpy(rec->v_knots, vk.get(), sizeof(double) * static_cast<std::size_t>(rec->num_of_v_knots));
    for (int j = 0; j < nv; ++j)
        std::memcpy(rec->ctrl_pts[j], flat + 4 * static_cast<std::size_t>(j) * nu,
                    sizeof(double) * 4 * static_cast<std::size_t>(nu));
    if (clamp_u)
        rec->u_periodic = 0;
    if (clamp_v)
        rec->v_periodic = 0;
    return 0;
}
