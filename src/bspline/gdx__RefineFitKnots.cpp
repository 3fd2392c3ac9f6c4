// gdx__RefineFitKnots - checks a fitted curve against its samples and splits the knot
// spans that fail.
#include <cmath>

#include "bsp_private.h"
#include "gpj.h"
#include "mth.h"

namespace {

// The curve point nearest to the sample, by point inversion from the sample's fit
// parameter (8 steps, point tolerance 4 MODEL_SPACE_PNT_TOL, cosine tolerance 4e-05).
// Whatever the inversion's status, the nearest point it reached is used; only a call
// that wrote nothing is refused.
int ProjectSample(const gdx_nurb_curve *curve, const double *point, double t, double foot[3])
{
    foot[0] = foot[1] = foot[2] = NAN;
    double at = t;
    gdx__ProjectPointNurbCurve(0, curve, point, t, 8, 4.0 * gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), 4e-05, &at, foot);
    if (std::isnan(foot[0]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}

// A span marked during the walk as failed in this call.
constexpr int FAILED_NOW = 3;

} // namespace

int gdx__RefineFitKnots(int /*flags*/, const gdx_nurb_curve *curve, const double *points, const double *params,
                        int count, double tol2, int **span_flags, double **new_knots, double *max_dev, int *added)
{
    *new_knots = nullptr;
    *added = 0;
    *max_dev = 0.0;
    if (int rc = bsp__CheckCurve(curve))
        return rc;
    const int d = curve->degree, N = curve->num_of_ctrl_pts, L = curve->num_of_knots - 1;
    const int spans = N - d;
    if (span_flags == nullptr || *span_flags == nullptr || (*span_flags)[0] < spans + 1 || count < 2 ||
        points == nullptr || params == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    int *F = *span_flags;
    const double *K = curve->knots;
    const double lambda = 1e-5 * (K[L] - K[0]);
    double worst2 = 0.0;
    int failed = 0;
    // One walk over the spans. A settling walk checks only the spans still marked and
    // lowers the mark of each that passes; a final walk (all) checks every span that is
    // not too short and changes only the marks of the spans that fail.
    auto walk = [&](bool all) -> int {
        int s = 1, k = d + 1, j = 1;
        auto pastSpan = [&] { // skips the samples of the current span
            while (j < count - 1 && params[j] < K[k])
                ++j;
        };
        while (j < count - 1 && k <= L - d) {
            if (params[j] >= K[k]) {
                if (!all)
                    F[s] -= 1;
                ++s;
                ++k;
            } else if ((!all && F[s] <= 0) || K[k] - K[k - 1] <= lambda) {
                if (!all)
                    F[s] = 0;
                if (k >= L - d)
                    break;
                pastSpan();
                ++s;
                ++k;
            } else {
                double foot[3];
                if (int rc = ProjectSample(curve, points + 3 * static_cast<std::size_t>(j), params[j], foot))
                    return rc;
                const double dev2 = mth_DistanceSq(3, points + 3 * static_cast<std::size_t>(j), foot);
                worst2 = std::max(worst2, dev2);
                if (dev2 > tol2) {
                    F[s] = FAILED_NOW;
                    ++failed;
                    if (k >= L - d)
                        break;
                    pastSpan();
                    ++s;
                    ++k;
                } else if (++j == count - 1) {
                    if (!all)
                        F[s] -= 1;
                    break;
                }
            }
        }
        return 0;
    };
    int rc = walk(false);
    // Spans settled in earlier rounds are not checked while others fail; before the
    // loop is told that nothing failed they are checked once more, since every refit
    // moves the whole curve.
    if (rc == 0 && failed == 0)
        rc = walk(true);
    if (rc != 0) {
        for (int i = 1; i <= spans; ++i) // the walk's marks must not outlive the call
            if (F[i] == FAILED_NOW)
                F[i] = 2;
        return rc;
    }
    *max_dev = std::sqrt(worst2);
    if (failed == 0)
        return 0;

    // The refined knots and flags, built forward: only the spans that failed in this
    // call are split (a span still marked 2 from an earlier call that the walk did not
    // reach keeps its mark and its knots).
    const int nspans = spans + failed;
    double *U = bsp__AllocDoubles(static_cast<std::size_t>(L + 1 + failed));
    std::unique_ptr<int[], bsp__FreeDeleter> nf(static_cast<int *>(gdx__HeapAlloc(sizeof(int) * nspans)));
    if (U == nullptr || !nf) {
        std::free(U);
        for (int i = 1; i <= spans; ++i)
            if (F[i] == FAILED_NOW)
                F[i] = 2;
        return bsp__NoMemory();
    }
    int nn = 0;
    int o = 0;
    for (int i = 0; i < d; ++i)
        U[o++] = K[i];
    for (int i = 1; i <= spans; ++i) {
        const double left = K[d + i - 1], right = K[d + i];
        U[o++] = left;
        if (F[i] == FAILED_NOW) {
            U[o++] = 0.5 * (left + right);
            nf[nn++] = 2;
            nf[nn++] = 2;
        } else {
            nf[nn++] = F[i];
        }
    }
    for (int i = N; i <= L; ++i)
        U[o++] = K[i];
    if (nspans + 2 > F[0]) {
        int cap = F[0];
        while (nspans + 2 > cap)
            cap = 2 * cap + 2;
        int *grown = static_cast<int *>(gdx__HeapRealloc(F, sizeof(int) * static_cast<std::size_t>(cap)));
        if (grown == nullptr) {
            std::free(U);
            for (int i = 1; i <= spans; ++i)
                if (F[i] == FAILED_NOW)
                    F[i] = 2;
            return bsp__NoMemory();
        }
        F = grown;
        F[0] = cap;
        *span_flags = F;
    }
    for (int i = 0; i < nspans; ++i)
        F[i + 1] = nf[i];
    *new_knots = U;
    *added = failed;
    return 0;
}
