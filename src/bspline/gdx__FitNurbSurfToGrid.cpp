// gdx__FitNurbSurfToGrid - a least-squares NURB surface through a grid of points: fixed-knot
// curve fits along v for every u station, then along u through the resulting control points.
#include <cstring>
#include <memory>

#include "bsp_private.h"

namespace {

// The clamped uniform knots of a direction over [p0, pl], or a copy of the given ones.
void DirectionKnots(const double *given, const double *params, int count, int nctrl, int order, double *out)
{
    const int nknots = nctrl + order;
    if (given != nullptr) {
        std::memcpy(out, given, sizeof(double) * static_cast<std::size_t>(nknots));
        return;
    }
    const double p0 = params[0], pl = params[count - 1];
    const int inner = nctrl - order;
    for (int k = 0; k < order; ++k) {
        out[k] = p0;
        out[nknots - 1 - k] = pl;
    }
    for (int k = 1; k <= inner; ++k)
        out[order - 1 + k] = p0 + k * (pl - p0) / (inner + 1);
}

struct WorkArea {
    void *area = nullptr;
    ~WorkArea() { std::free(area); }
};

} // namespace

int gdx__FitNurbSurfToGrid(int flags, const double *grid, int model, int nu, int nv, double **u_params,
                           double **v_params, int param_mode, double **u_knots, double **v_knots, int knot_mode,
                           int u_ctrl, int v_ctrl, int u_order, int v_order, gdx_nurb_surf **surface)
{
    if (surface != nullptr)
        *surface = nullptr;
    // Only given parameters are supported; given knots must be present.
    if (surface == nullptr || grid == nullptr || param_mode != 1 || u_params == nullptr || v_params == nullptr ||
        *u_params == nullptr || *v_params == nullptr ||
        (knot_mode == 1 && (u_knots == nullptr || v_knots == nullptr || *u_knots == nullptr || *v_knots == nullptr)) ||
        (knot_mode == 0 && (u_knots == nullptr || v_knots == nullptr)))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (u_order > GDX_MAX_DEG + 1 || v_order > GDX_MAX_DEG + 1 || u_order < 2 || v_order < 2 || u_order > u_ctrl ||
        v_order > v_ctrl || u_ctrl + 4 >= nu || v_ctrl + 4 >= nv)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    const int nuk = u_ctrl + u_order, nvk = v_ctrl + v_order;
    const int longest = nu > nv ? nu : nv;
    bsp__HeapDoubles uk(bsp__AllocDoubles(static_cast<std::size_t>(nuk)));
    bsp__HeapDoubles vk(bsp__AllocDoubles(static_cast<std::size_t>(nvk)));
    bsp__HeapDoubles pts(bsp__AllocDoubles(3 * static_cast<std::size_t>(longest)));
    bsp__HeapDoubles row(bsp__AllocDoubles(4 * static_cast<std::size_t>(v_ctrl)));
    bsp__HeapDoubles ctrl(bsp__AllocDoubles(4 * static_cast<std::size_t>(u_ctrl) * static_cast<std::size_t>(v_ctrl)));
    if (!uk || !vk || !pts || !row || !ctrl)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    DirectionKnots(knot_mode == 1 ? *u_knots : nullptr, *u_params, nu, u_ctrl, u_order, uk.get());
    DirectionKnots(knot_mode == 1 ? *v_knots : nullptr, *v_params, nv, v_ctrl, v_order, vk.get());

    gdx_PointNet net = nullptr;
    if (int rc = gdx__AllocPointNet(nu, v_ctrl, 3, &net))
        return rc;
    std::unique_ptr<double **[], void (*)(gdx_PointNet)> net_guard(net, gdx__FreePointNet);

    // Along v: the first row sets up the factored normal matrix, the others only solve.
    // The set-up flag is never passed on to later rows, which would leak one area each.
    const int row_flags = flags & ~GDX_FIT_SETUP;
    {
        WorkArea work;
        for (int i = 0; i < nu; ++i) {
            for (int j = 0; j < nv; ++j)
                std::memcpy(pts.get() + 3 * j, grid + (static_cast<std::size_t>(j) * nu + i) * 3, sizeof(double) * 3);
            const int f = i == 0 ? row_flags | GDX_FIT_SETUP : row_flags;
            if (int rc = gdx__FitNurbCurveFixedKnots(f, pts.get(), nv, *v_params, vk.get(), v_ctrl, v_order, &work.area,
                                                     row.get()))
                return rc;
            for (int j = 0; j < v_ctrl; ++j)
                std::memcpy(net[i][j], row.get() + 4 * j, sizeof(double) * 3);
        }
    }
    // Along u: column j of the net gives control row j of the surface.
    {
        WorkArea work;
        for (int j = 0; j < v_ctrl; ++j) {
            for (int i = 0; i < nu; ++i)
                std::memcpy(pts.get() + 3 * i, net[i][j], sizeof(double) * 3);
            const int f = j == 0 ? row_flags | GDX_FIT_SETUP : row_flags;
            if (int rc = gdx__FitNurbCurveFixedKnots(f, pts.get(), nu, *u_params, uk.get(), u_ctrl, u_order, &work.area,
                                                     ctrl.get() + 4 * static_cast<std::size_t>(u_ctrl) * j))
                return rc;
        }
    }
    net_guard.reset();

    // Closure: the ends of every row, and the first and last rows, within the tolerance.
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    auto near = [&](const double *a, const double *b) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k)
            s += (a[k] - b[k]) * (a[k] - b[k]);
        return s <= tol * tol;
    };
    const std::size_t stride = 4 * static_cast<std::size_t>(u_ctrl);
    bool u_closed = true, v_closed = true;
    for (int j = 0; j < v_ctrl && u_closed; ++j)
        u_closed = near(ctrl.get() + stride * j, ctrl.get() + stride * j + 4 * (u_ctrl - 1));
    for (int i = 0; i < u_ctrl && v_closed; ++i)
        v_closed = near(ctrl.get() + 4 * i, ctrl.get() + stride * (v_ctrl - 1) + 4 * i);

    // Knot copies handed back are made before the record, so a failure leaves nothing.
    bsp__HeapDoubles u_out, v_out;
    if (knot_mode == 0) {
        u_out.reset(bsp__AllocDoubles(static_cast<std::size_t>(nuk)));
        v_out.reset(bsp__AllocDoubles(static_cast<std::size_t>(nvk)));
        if (!u_out || !v_out)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        std::memcpy(u_out.get(), uk.get(), sizeof(double) * static_cast<std::size_t>(nuk));
        std::memcpy(v_out.get(), vk.get(), sizeof(double) * static_cast<std::size_t>(nvk));
    }

    gdx_nurb_surf *s = nullptr;
    if (int rc = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), reinterpret_cast<void **>(&s)))
        return rc;
    s->type = GDX_NSURF_GENERAL;
    s->u_degree = u_order - 1;
    s->v_degree = v_order - 1;
    s->u_order = u_order;
    s->v_order = v_order;
    s->rational = 0;
    s->u_periodic = s->v_periodic = 0;
    if (int rc = bsp__SetSurfArrays(s, uk.get(), nuk, vk.get(), nvk, ctrl.get(), u_ctrl, v_ctrl)) {
        mda_FreeMem(0, s);
        return rc;
    }
    s->u_bounds[0] = uk[0];
    s->u_bounds[1] = uk[nuk - 1];
    s->v_bounds[0] = vk[0];
    s->v_bounds[1] = vk[nvk - 1];
    s->u_closed = u_closed ? 1 : 0;
    s->v_closed = v_closed ? 1 : 0;
    if (knot_mode == 0) {
        *u_knots = u_out.release();
        *v_knots = v_out.release();
    }
    *surface = s;
    return 0;
}
