// gdx__SampleCurve60 - sixty samples of a ruled surface along u over one span at a fixed
// v, points nearer than the point tolerance to their predecessor dropped.
#include <cstdlib>

#include "gcv_private.h"

int gdx__SampleCurve60(int, const gdx_ruled_surf *rec, double v, double t0, double t1, double **points,
                       double **params, int *count, double *length)
{
    *points = nullptr;
    *params = nullptr;
    *count = 0;
    *length = 0.0;
    auto *pts = static_cast<double *>(std::malloc(60 * 3 * sizeof(double)));
    auto *prm = static_cast<double *>(std::malloc(60 * sizeof(double)));
    if (pts == nullptr || prm == nullptr) {
        std::free(pts);
        std::free(prm);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    int k = 0;
    double total = 0.0;
    for (int i = 0; i < 60; ++i) {
        const double t = i == 59 ? t1 : i * (t1 - t0) * 0.01694915254237288 + t0;
        double p[3];
        if (const int status = gdx__RuledSurfPoint(GDX_NORMALISED, rec, t, v, p)) {
            std::free(pts);
            std::free(prm);
            return status;
        }
        if (k == 0) {
            std::copy(p, p + 3, pts);
            prm[k++] = t;
            continue;
        }
        const double d = mth_Distance(3, p, pts + 3 * (k - 1));
        int slot = -1;
        if (d > tol || (i == 59 && k < 2)) {
            slot = k++;
            total += d;
        } else if (i == 59) {
            // The list ends at t1: the last sample takes the place of the one kept before.
            slot = k - 1;
        }
        if (slot >= 0) {
            std::copy(p, p + 3, pts + 3 * slot);
            prm[slot] = t;
        }
    }
    *points = pts;
    *params = prm;
    *count = k;
    *length = total;
    return 0;
}
