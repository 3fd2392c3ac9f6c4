// gdx__PlaneBoundingRect - a rectangle in a plane that covers the projection of an axis
// box.
#include "gdx_props_private.h"

int gdx__PlaneBoundingRect(int, const mth_Plane *plane, const double box[6], double rect[4][3])
{
    double n[3];
    mth_Normalize(3, plane->normal, n);
    const double *lo = box, *hi = box + 3;
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const bool axis_plane =
        1.0 - std::fabs(n[0]) < zero || 1.0 - std::fabs(n[1]) < zero || 1.0 - std::fabs(n[2]) < zero;
    if (axis_plane) {
        // The box diagonal, widened by a tenth at both ends, projected: the rectangle has
        // it as its diagonal.
        const double diag = mth_Distance(3, lo, hi);
        double a[3], c[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = lo[k] - 0.1 * diag;
            c[k] = lo[k] + 1.1 * diag;
        }
        mth_ProjectPntPlane(0, a, plane, a);
        mth_ProjectPntPlane(0, c, plane, c);
        double ac[3], e[3];
        mth_Sub(3, c, a, ac);
        mth_Cross(n, ac, e);
        for (int k = 0; k < 3; ++k) {
            rect[0][k] = a[k];
            rect[1][k] = a[k] + 0.5 * ac[k] - 0.5 * e[k];
            rect[2][k] = c[k];
            rect[3][k] = a[k] + 0.5 * ac[k] + 0.5 * e[k];
        }
        return 0;
    }
    // The projected box corners about their centroid: a square of half side 1.1 times the
    // farthest corner's distance, one side facing that corner.
    double corners[8][3];
    double c[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 8; ++i) {
        const double x[3] = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
        mth_ProjectPntPlane(0, x, plane, corners[i]);
        for (int k = 0; k < 3; ++k)
            c[k] += corners[i][k] / 8.0;
    }
    int far = 0;
    double far_dist = -1.0;
    for (int i = 0; i < 8; ++i) {
        const double dist = mth_Distance(3, c, corners[i]);
        if (dist > far_dist) {
            far_dist = dist;
            far = i;
        }
    }
    double cf[3], v[3], w[3];
    mth_Sub(3, c, corners[far], cf);
    mth_Normalize(3, cf, cf);
    mth_Cross(n, cf, w);
    mth_Normalize(3, w, w);
    mth_Scale(3, cf, 1.1 * far_dist, v);
    mth_Scale(3, w, 1.1 * far_dist, w);
    for (int k = 0; k < 3; ++k) {
        rect[0][k] = c[k] - v[k] - w[k];
        rect[1][k] = c[k] + v[k] - w[k];
        rect[2][k] = c[k] + v[k] + w[k];
        rect[3][k] = c[k] - v[k] + w[k];
    }
    return 0;
}
