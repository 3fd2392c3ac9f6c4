// gdx__SampleCurveOnSurf - equal-step samples of a curve interval projected one after the other onto a surface.
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// The projection of one sample from the previous uv; NOCONVERGE keeps its best point.
int project_sample(int flags, int model, db_ptr surface, gdx_rect_mesh **cache, const double P[3],
                   const double from[2], double uv[2], double foot[3])
{
    double u = from[0], v = from[1];
    const int status = gdx__ProjectPointSurfaceDb(flags, model, surface, cache, P, from[0], from[1], 15, foot, &u, &v);
    if (status != 0 && status != static_cast<int>(GDX_NOCONVERGE))
        return status;
    uv[0] = u;
    uv[1] = v;
    return 0;
}

} // namespace

int gdx__SampleCurveOnSurf(int flags, int model, db_ptr surface, db_ptr curve, double t0, double t1, int *count,
                           double (*uv)[2], double *t, double (*xyz)[3], double point[3], double foot[3],
                           int seam_flag, const double tangent[3], double *max_dev2, double *chord_sum,
                           gdx_rect_mesh **cache, gdx_PoleRecord *poles)
{
    const int pflags = flags & GDX_PROJ_OPEN;
    const int N = *count;
    const double skip = 0.5 * gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    const double step = N > 1 ? (t1 - t0) / (N - 1) : 0.0;
    *chord_sum = 0.0;
    int kept = 1;
    double chord_last = 0.0; // the chord that reached the last kept sample
    double prev_point[3] = {point[0], point[1], point[2]};
    for (int j = 1; j < N; ++j) {
        const double tj = j == N - 1 ? t1 : t0 + j * step;
        double C[2][3];
        if (int status = gdx_EvalCurveDerivs(GDX_LEFT_U, curve, tj, 0, C))
            return status;
        const double chord = mth_Distance(3, C[0], point);
        if (chord <= skip) {
            // Too close to the last kept sample: skipped, but the curve's end replaces the
            // last kept sample (the first one always stays).
            if (j != N - 1 || kept < 2)
                continue;
            --kept;
            *chord_sum -= chord_last;
            for (int c = 0; c < 3; ++c)
                point[c] = prev_point[c];
        } else {
            // The sample before this one is now measured against its foot.
            const double d2 = mth_DistanceSq(3, point, foot);
            if (d2 > *max_dev2)
                *max_dev2 = d2;
        }
        double new_uv[2], new_foot[3];
        if (int status = project_sample(pflags, model, surface, cache, C[0], uv[kept - 1], new_uv, new_foot))
            return status;
        chord_last = mth_Distance(3, C[0], point);
        *chord_sum += chord_last;
        for (int c = 0; c < 3; ++c) {
            prev_point[c] = point[c];
            point[c] = C[0][c];
            foot[c] = new_foot[c];
            xyz[kept][c] = new_foot[c];
        }
        uv[kept][0] = new_uv[0];
        uv[kept][1] = new_uv[1];
        t[kept] = tj;
        ++kept;
    }
    // The last kept sample counts as well.
    const double d2 = mth_DistanceSq(3, point, foot);
    if (d2 > *max_dev2)
        *max_dev2 = d2;
    if (seam_flag) {
        const int ref = kept > 1 ? 1 : 0;
        if (int status = gdx__ResolveParmAtSeamPole(pflags, surface, &uv[0][0], &uv[0][1], tangent, uv[ref][0],
                                                    uv[ref][1], poles))
            return status;
    }
    *count = kept;
    return 0;
}
