// gdx__DensifyProjSamples - more projected samples of a NURB curve on a NURB surface for a failed fit.
#include <algorithm>

#include "bsp.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gpj_private.h"

// Supplies the shared densifying routine with two callbacks for a NURB curve and surface: one
// evaluates the curve at a new parameter, the other projects that point onto the surface.
// Projection first tries a quick inversion from the middle of the neighbouring samples' uv and
// falls back to a grid search limited to the box those neighbours span.
int gdx__DensifyProjSamples(int /*flags*/, const gdx_nurb_curve *curve, const gdx_nurb_surf *surface,
                            gdx_UVPolyNode *samples, const double *knots, int d, int m, double *max_dev)
{
    const double eps = 3.0 * gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    int nu = 5, nv = 5;
    int poles[4] = {0, 0, 0, 0};
    {
        // The raised tolerance applies to the pole test alone: eps is read before it, and the
        // block ends its life before any projection.
        gdx__ScaledPointTol raised(10.0);
        if (gdx__NurbSurfPoleFlags(0, surface, poles)) {
            // A pole on a v side asks for 15 grid values in u instead of 5, and a pole on a u side
            // does the same for v.
            if (poles[GDX_POLE_V_MIN] || poles[GDX_POLE_V_MAX])
                nu = 15;
            if (poles[GDX_POLE_U_MAX] || poles[GDX_POLE_U_MIN])
                nv = 15;
        }
    }
    // Points into the old node, which the core routine replaces only after the last projection, so
    // the callbacks can rely on it.
    const double *uv = samples->uv;
    auto eval = [curve](double t, double P[3]) {
        double D[2][3];
        const int status = gdx__EvalNurbCurve(0, curve, t, 0, D);
        if (status == 0)
            P[0] = D[0][0], P[1] = D[0][1], P[2] = D[0][2];
        return status;
    };
    // The box spanned by the uv of the two old neighbours, and the start at its middle.
    auto box = [uv](const gdx__DensifySample &x, gdx_SurfRange r) {
        const double *a = uv + 2 * x.a, *b = uv + 2 * x.b;
        r[0] = std::min(a[0], b[0]), r[1] = std::max(a[0], b[0]);
        r[2] = std::min(a[1], b[1]), r[3] = std::max(a[1], b[1]);
    };
    auto invert = [&](gdx__DensifySample &x) {
        const double *a = uv + 2 * x.a, *b = uv + 2 * x.b;
        return gdx__InvertPointNurbSurf(0, surface, x.P, 0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 7, eps, 4e-5,
                                        &x.uv[0], &x.uv[1], x.xyz);
    };
    // One below the lower bounds, so these values cannot be mistaken for a start on the surface.
    const double u_none = surface->u_bounds[0] - 1.0, v_none = surface->v_bounds[0] - 1.0;
    auto project = [&](gdx__DensifySample *group, int count, bool filling) -> int {
        if (!filling) {
            gdx__DensifySample &x = group[0];
            if (invert(x) >= 1)
                return 0;
            gdx_SurfRange r;
            box(x, r);
            int ku = nu, kv = nv, status = 0;
            return gdx__ProjectPointNurbSurf(0, surface, x.P, u_none, v_none, -1, &ku, &kv, nullptr, &r, 7, eps, 4e-5,
                                             &x.uv[0], &x.uv[1], x.xyz, &status);
        }
        // One failed inversion sends both samples of the span to the grid search, including one
        // that had converged.
        bool converged = true;
        for (int i = 0; i < count && converged; ++i)
            converged = invert(group[i]) >= 1;
        if (converged)
            return 0;
        // Both samples of the span again from one grid over the neighbours' box.
        gdx_SurfRange r;
        box(group[0], r);
        gdx_PointNet grid = nullptr;
        int ku = nu, kv = nv, code = 0;
        // The first sample passes 0 and the second 1, with the same grid pointer, so that the
        // second can use the grid of the first.
        for (int i = 0; i < count && code == 0; ++i) {
            int status = 0;
            code = gdx__ProjectPointNurbSurf(0, surface, group[i].P, u_none, v_none, i == 0 ? 0 : 1, &ku, &kv, &grid, &r,
                                             7, eps, 4e-5, &group[i].uv[0], &group[i].uv[1], group[i].xyz, &status);
        }
        // Reached after a failed search too, so the grid is released either way.
        if (grid != nullptr)
            gdx__FreePointNet(grid);
        return code;
    };
    return gdx__DensifySamplesCore(samples, knots, d, m, eval, project, max_dev);
}
