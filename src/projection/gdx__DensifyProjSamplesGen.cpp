// gdx__DensifyProjSamplesGen - more projected samples of a stored curve on a stored surface of any type for a failed fit.
#include "gdx_private.h"
#include "gpj_private.h"

// Does the densifying for stored curves and surfaces of any type, with callbacks that evaluate the
// curve and project each new point from the middle of its neighbours' uv. The caller's mesh cache
// is handed to every projection, and single samples and pairs are treated alike.
int gdx__DensifyProjSamplesGen(int flags, int model, db_ptr curve, db_ptr surface, gdx_UVPolyNode *samples,
                               const double *knots, int d, int m, gdx_rect_mesh **cache, double *max_dev)
{
    const double *uv = samples->uv;
    auto eval = [curve](double t, double P[3]) {
        double D[2][3];
        const int status = gdx_EvalCurveDerivs(0, curve, t, 0, D);
        if (status == 0)
            P[0] = D[0][0], P[1] = D[0][1], P[2] = D[0][2];
        return status;
    };
    auto project = [&](gdx__DensifySample *group, int count, bool /*filling*/) -> int {
        for (int i = 0; i < count; ++i) {
            gdx__DensifySample &x = group[i];
            const double *a = uv + 2 * x.a, *b = uv + 2 * x.b;
            const int status = gdx__ProjectPointSurfaceDb(flags, model, surface, cache, x.P, 0.5 * (a[0] + b[0]),
                                                          0.5 * (a[1] + b[1]), 15, x.xyz, &x.uv[0], &x.uv[1]);
            // A projection that did not converge is kept: its distance enters max_dev in the core
            // routine, while other codes stop the work.
            if (status != 0 && status != GDX_NOCONVERGE)
                return status;
        }
        return 0;
    };
    return gdx__DensifySamplesCore(samples, knots, d, m, eval, project, max_dev);
}
