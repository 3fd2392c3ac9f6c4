// gdx__SampleParmCurveOnSurf - samples the surface image of a parameter curve at points
// evenly spaced in model-space chord length.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdx_private.h"
#include "topology_private.h"

namespace {
// Clamps the curve point into the surface range first, so that a curve straying slightly over the
// edge is evaluated on the edge.
int image_point(db_ptr curve, db_ptr surface, const gdx_SurfRange range, double t, double p[3])
{
    double c[1][3];
    if (int status = gdx_EvalCurveDerivs(0, curve, t, 0, c))
        return status;
    const double u = std::clamp(c[0][0], range[0], range[1]);
    const double v = std::clamp(c[0][1], range[2], range[3]);
    return gdx_EvalSurfPoint(0, surface, u, v, p);
}
} // namespace

// Starts from evenly spaced parameters and shifts the interior ones until the chords are even. If
// the passes run out it returns GDX_NOCONVERGE, with points and parameters still holding the last
// pass. The parameters argument must not be null, but *parameters may be, and then no parameters
// are handed back.
int gdx__SampleParmCurveOnSurf(int, db_ptr parm_curve, double t0, double t1, db_ptr surface, int n, double tol,
                               int passes, double (*points)[3], double **parameters)
{
    if (passes < 1 || n < 2 || points == nullptr || parameters == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    const int m = n - 1;
    gdx__Scratch<double> work;
    // One block holds three arrays of n values: the current parameters, the spare set and the
    // running chord lengths.
    if (int status = work.Alloc(3 * static_cast<std::size_t>(n)))
        return status;
    double *T = work.get();
    double *next = T + n;
    double *L = next + n;
    for (int i = 0; i <= m; ++i)
        T[i] = t0 + i * (t1 - t0) / m;
    // The ends go into both arrays because these swap roles while only interior entries are
    // rewritten. It also makes the last parameter exactly t1, free of rounding.
    T[0] = next[0] = t0;
    T[m] = next[m] = t1;
    if (int status = image_point(parm_curve, surface, range, t0, points[0]))
        return status;
    if (int status = image_point(parm_curve, surface, range, t1, points[m]))
        return status;
    auto hand_back = [&](int status) {
        if (*parameters != nullptr)
            std::memcpy(*parameters, T, sizeof(double) * static_cast<std::size_t>(n));
        return status;
    };
    for (int pass = 1;; ++pass) {
        for (int i = 1; i < m; ++i)
            if (int status = image_point(parm_curve, surface, range, T[i], points[i]))
                return status;
        L[0] = 0.0;
        for (int i = 1; i <= m; ++i) {
            const double d[3] = {points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1],
                                 points[i][2] - points[i - 1][2]};
            L[i] = L[i - 1] + std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
        const double mean = L[m] / m;
        // An image that is one point has no chord to even out.
        if (!(mean > 0.0))
            return hand_back(0);
        bool even = true;
        // The tolerance is relative to the mean chord: chords of 1 and 3 have mean 2 and deviate
        // by 0.5.
        for (int i = 1; i <= m && even; ++i)
            even = std::fabs((L[i] - L[i - 1]) - mean) / mean <= tol;
        if (even)
            return hand_back(0);
        // Tested before new parameters are computed, so those handed back still match the points.
        if (pass >= passes)
            return hand_back(GDX_NOCONVERGE);
        // Now next holds the parameters that L was measured at, and T is free for the new ones.
        std::swap(T, next);
        int i = 1;
        for (int k = 1; k < m; ++k) {
            const double s = k * mean;
            // Targets grow with k and L never decreases, so i carries on from where it stood.
            while (i < m && L[i] < s)
                ++i;
            const double span = L[i] - L[i - 1];
            // Interpolates linearly within the chord that holds the target. With L = 0, 1, 4 at
            // parameters 0, 0.5, 1, the target 2 gives 0.5 + 1 · 0.5 / 3, about 0.667.
            T[k] = span > 0.0 ? next[i - 1] + (s - L[i - 1]) * (next[i] - next[i - 1]) / span : next[i - 1];
        }
    }
}
