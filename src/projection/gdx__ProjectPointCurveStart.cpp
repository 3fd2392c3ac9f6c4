// gdx__ProjectPointCurveStart - the start of a point projection onto a curve: the nearest sample and its chords.
#include <algorithm>
#include <cfloat>

#include "gdx_private.h"
#include "gpj.h"
#include "mth.h"

namespace {

// Finds where an iteration onto a sampled curve should begin. Curves of degree one or with two
// samples are searched chord by chord; others take the nearest sample and then try the chords on
// either side of it. The sample indices around the result go to left and right, and the curve is
// evaluated at the chosen parameter for the final point and distance, unless a sample already lies
// within tolerance.
double Dist2(const double a[3], const double b[3])
{
    double s = 0.0;
    for (int c = 0; c < 3; ++c)
        s += (a[c] - b[c]) * (a[c] - b[c]);
    return s;
}

} // namespace

int gdx__ProjectPointCurveStart(const double P[3], db_ptr curve, int degree, int closed, int M,
                                const double (*points)[3], const double *parms, int *left, int *right, double *t,
                                double *best, double out_point[3])
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double tol2 = tol * tol;
    *best = DBL_MAX;
    *left = *right = 0;
    *t = M > 0 ? parms[0] : 0.0;
    double D[1][3];
    if (M == 2 || degree == 1) {
        // A polygon of exact points: the nearest foot on its chords.
        for (int i = 1; i < M; ++i) {
            double foot[3], s = 0.0;
            mth_ProjectPntLine(0x1, points[i - 1], points[i], P, foot, &s);
            if (s < 0.0) {
                s = 0.0;
                std::copy(points[i - 1], points[i - 1] + 3, foot);
            } else if (s > 1.0) {
                s = 1.0;
                std::copy(points[i], points[i] + 3, foot);
            }
            const double d2 = Dist2(P, foot);
            // The strict test keeps the earlier chord when P is equally near two, as at a shared
            // corner.
            if (d2 < *best) {
                *best = d2;
                *t = (1.0 - s) * parms[i - 1] + s * parms[i];
                *left = i - 1;
                *right = i;
                if (d2 == 0.0)
                    break;
            }
        }
    } else {
        int pos = 0;
        for (int i = 0; i < M; ++i) {
            const double d2 = Dist2(P, points[i]);
            if (d2 < *best) {
                *best = d2;
                *t = parms[i];
                pos = *left = i;
                // A sample this close is the answer as it stands: left and right both name it and
                // no evaluation follows.
                if (d2 < tol2) {
                    *right = i;
                    std::copy(points[i], points[i] + 3, out_point);
                    return 0;
                }
            }
        }
        *right = pos;
        int l = pos - 1, r = pos + 1;
        // On a closed curve the last sample repeats the first, so neighbours skip the duplicate:
        // with M = 5, both position 0 and position 4 get l = 3 and r = 1. On an open curve, -1
        // switches the missing side off.
        if (pos == 0) {
            r = 1;
            l = closed ? M - 2 : -1;
        }
        if (pos == M - 1) {
            l = M - 2;
            r = closed ? 1 : -1;
        }
        if (l >= 0 && l < M) {
            double foot[3], s = 0.0;
            mth_ProjectPntLine(0x1, points[l], points[pos], P, foot, &s);
            if (s < 1.0) {
                // Across the seam the parameter must run up to the last sample's: between 0.75 and
                // 1, s = 0.5 gives 0.875, while parms[0] = 0 would give 0.375.
                const int p2 = (pos == 0 && closed) ? M - 1 : pos;
                const double tt = (1.0 - s) * parms[l] + s * parms[p2];
                if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, std::clamp(tt, 0.0, 1.0), 0, D))
                    return status;
                // The curve point is compared, not the chord foot, so a chord wins only if the
                // curve there is really nearer.
                const double d2 = Dist2(P, D[0]);
                if (d2 < *best) {
                    *best = d2;
                    *t = tt;
                    *left = l;
                    *right = p2;
                }
            }
        }
        if (r >= 0 && r < M) {
            double foot[3], s = 0.0;
            mth_ProjectPntLine(0x1, points[pos], points[r], P, foot, &s);
            if (s > 0.0) {
                // The mirrored seam case: leaving the last sample, interpolation starts from
                // parms[0].
                const int p2 = (pos == M - 1 && closed) ? 0 : pos;
                const double tt = (1.0 - s) * parms[p2] + s * parms[r];
                if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, std::clamp(tt, 0.0, 1.0), 0, D))
                    return status;
                const double d2 = Dist2(P, D[0]);
                if (d2 < *best) {
                    *best = d2;
                    *t = tt;
                    *left = p2;
                    *right = r;
                }
            }
        }
    }
    *t = std::clamp(*t, 0.0, 1.0);
    // The polygon branch measured to chord feet, so point and distance are taken afresh at the
    // clamped parameter to agree with it.
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, *t, 0, D))
        return status;
    std::copy(D[0], D[0] + 3, out_point);
    *best = Dist2(P, D[0]);
    return 0;
}
