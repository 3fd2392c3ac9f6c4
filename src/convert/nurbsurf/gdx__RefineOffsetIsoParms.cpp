// gdx__RefineOffsetIsoParms - the samples, knots and control count with which one offset
// iso curve of a NURB surface is fitted within a tolerance.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gcv_private.h"
#include "gpj.h"

namespace {

// Sample counts beyond this are refused: a curve that still cannot be fitted then
// would only grow the arrays without end.
constexpr int kMaxSamples = 1 << 16;

// Replaces the malloc array *a by a copy of values. false when memory runs out.
bool Store(double **a, const std::vector<double> &values)
{
    // At least one element is requested, because malloc(0) may return null and would look like
    // exhausted memory.
    auto *p = static_cast<double *>(std::malloc(sizeof(double) * std::max<size_t>(values.size(), 1)));
    if (p == nullptr)
        return false;
    std::copy(values.begin(), values.end(), p);
    // The old array is freed only once the copy exists, so a failed allocation leaves the caller's
    // pointer valid.
    std::free(*a);
    *a = p;
    return true;
}

} // namespace

// Alternates between fitting a curve to offset samples and repairing what the fit shows: failing
// spans are split, and a refused fit gets more samples. With GDX_CONV_ISO_ALONG_V the curve runs
// in v at u = t, otherwise in u at v = t. The arrays behind params and knots must come from
// malloc, as they are freed and replaced on success.
int gdx__RefineOffsetIsoParms(int flags, const gdx_nurb_surf *rec, double t, double distance, double **params,
                              int *count, double **knots, int degree, int *num_ctrl, double tol, int limit)
{
    if (rec == nullptr || params == nullptr || *params == nullptr || count == nullptr || knots == nullptr ||
        *knots == nullptr || num_ctrl == nullptr || degree < 1 || degree > GDX_MAX_DEG || *count < 2 ||
        *num_ctrl < degree + 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const bool along_v = (flags & GDX_CONV_ISO_ALONG_V) != 0;
    const double s0 = along_v ? rec->v_bounds[0] : rec->u_bounds[0];
    const double s1 = along_v ? rec->v_bounds[1] : rec->u_bounds[1];
    const int c = std::max(degree, along_v ? rec->v_degree : rec->u_degree);
    // Stations per span: the next odd number above c, at most 7. Degree 2 gives 3, degree 3 gives
    // 5, degree 6 gives 7.
    const int q = std::min(c % 2 == 0 ? c + 1 : c + 2, 7);
    const int order = degree + 1;

    // Work goes on in copies, so the caller's arrays are not touched while rounds are still
    // failing.
    std::vector<double> U(*params, *params + *count), Z(*knots, *knots + *num_ctrl + order), X, N;
    int m = *num_ctrl;
    auto sample = [&]() -> int {
        const int n = static_cast<int>(U.size());
        try {
            X.resize(3 * static_cast<size_t>(n));
            N.resize(3 * static_cast<size_t>(n));
        } catch (...) {
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        // One direction has a single parameter, so the points come out contiguous along the curve
        // in either case.
        const int status = along_v ? gdx__OffsetSamplePnts(0, rec, &t, 1, U.data(), n, X.data(), N.data())
                                   : gdx__OffsetSamplePnts(0, rec, U.data(), n, &t, 1, X.data(), N.data());
        if (status)
            return status;
        for (size_t k = 0; k < X.size(); ++k)
            X[k] += distance * N[k];
        return 0;
    };
    // Marks per knot span k of the fit (index into Z): 1 to test, lowered by each pass.
    std::vector<int> marks(Z.size(), 1);
    int status = 0;
    try {
        if ((status = sample()) != 0)
            return status;
        const double point_tol = gdx__Tol(&gdx_TolRecord::PNT_PROJ_TOL);
        const double cos_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
        const double abs_d = std::fabs(distance);
        // Splitting rounds and resampling rounds both count against the limit.
        for (int k = 1; k <= limit; ++k) {
            const int n = static_cast<int>(U.size());
            gdx_nurb_curve *fit = nullptr;
            // This start value stands when there are too few samples to try a fit, and it leads to
            // the doubling below. With m = 8 at least 14 samples are needed.
            int fit_status = GDX_BADDATA;
            if (m + 5 < n) {
                double *pp = U.data(), *kp = Z.data();
                fit_status = gdx__FitNurbCurveTol(0, X.data(), n, 3, &pp, 1, &kp, 1, nullptr, 0, m, order,
                                                  gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), mda_PtrModel(rec->header.self),
                                                  &fit);
            }
            if (fit_status == 0) {
                gcv__Record<void> hold(fit);
                std::vector<int> failing;
                for (int s = degree; s < m; ++s) {
                    const double a = Z[s], b = Z[s + 1];
                    // Empty spans from repeated knots have nothing to test. A passing span goes
                    // from 1 to 0 to -1, so it must pass twice before it is skipped, as splits
                    // elsewhere still change the curve.
                    if (!(b > a) || marks[s] < 0)
                        continue;
                    bool passed = true;
                    for (int i = 1; i <= q && passed; ++i) {
                        // The last station is b itself, free of rounding that could step past the
                        // end of the curve.
                        const double st = i == q ? b : a + (b - a) * i / q;
                        double d[GDX_MAX_DEG + 1][3];
                        if ((status = gdx__EvalNurbCurve(0, fit, st, 0, d)) != 0)
                            return status;
                        // The iso curve's own parameters start the search. Y starts at infinity so
                        // that a search that yields no foot point makes the gap infinite and fails
                        // the span.
                        double uu = along_v ? t : st, vv = along_v ? st : t, Y[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
                        gdx__InvertPointNurbSurf(0, rec, d[0], uu, vv, 10, point_tol, cos_tol, &uu, &vv, Y);
                        const double gap = std::hypot(d[0][0] - Y[0], d[0][1] - Y[1], d[0][2] - Y[2]);
                        // The gap has no sign, hence the absolute distance. For distance -2 and
                        // tol 0.01, a gap of 2.005 passes and 2.02 fails.
                        passed = std::fabs(abs_d - gap) <= tol;
                    }
                    if (passed) {
                        --marks[s];
                    } else {
                        marks[s] = 1;
                        failing.push_back(s);
                    }
                }
                if (failing.empty()) {
                    if (!Store(params, U) || !Store(knots, Z))
                        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
                    *count = n;
                    *num_ctrl = m;
                    return 0;
                }
                // Split every failing span at its midpoint; both halves are tested again.
                std::vector<double> Z2;
                std::vector<int> marks2;
                // Knots and marks are rebuilt together, since marks[s] must keep describing the
                // span that starts at Z[s].
                for (size_t s = 0; s < Z.size(); ++s) {
                    Z2.push_back(Z[s]);
                    marks2.push_back(marks[s]);
                    if (std::find(failing.begin(), failing.end(), static_cast<int>(s)) != failing.end()) {
                        Z2.push_back(0.5 * (Z[s] + Z[s + 1]));
                        marks2.back() = 1;
                        marks2.push_back(1);
                    }
                }
                Z.swap(Z2);
                marks.swap(marks2);
                // One control point per inserted knot keeps Z.size() equal to m + order. A cubic
                // with knots 0 0 0 0 1 1 1 1 and m = 4 gets 0.5 and m = 5. The samples are
                // unchanged, so the next round reuses X.
                m += static_cast<int>(failing.size());
                continue;
            }
            if (fit_status != GDX_BADDATA && fit_status != GDX_SINGULAREQS && fit_status != MTH_SINGULAREQS)
                return fit_status;
            // Too few samples for the fit: more of them, everywhere or where spans fail.
            int spans = 0, tf = 0;
            for (int s = degree; s < m; ++s)
                if (Z[s + 1] > Z[s]) {
                    ++spans;
                    // A mark of 1 means the span has not passed since it was created or last
                    // failed.
                    tf += marks[s] == 1;
                }
            std::vector<double> U2;
            // With at least half the spans open, local repair gains little, so the whole range is
            // resampled evenly. Three open spans of five give 6 >= 5 and double the count.
            if (fit_status == GDX_BADDATA || 2 * tf >= spans) {
                const int n2 = 2 * n;
                if (n2 > kMaxSamples)
                    break;
                // The last value is exactly s1, because the sampler refuses parameters outside the
                // knot range.
                for (int i = 0; i < n2; ++i)
                    U2.push_back(i == n2 - 1 ? s1 : s0 + (s1 - s0) * i / (n2 - 1));
            } else {
                std::vector<bool> drop(U.size(), false);
                for (int s = degree; s < m;) {
                    if (!(Z[s + 1] > Z[s]) || marks[s] != 1) {
                        ++s;
                        continue;
                    }
                    int e = s, runs = 0;
                    // Adjacent open spans are joined into one run; empty spans do not interrupt it
                    // and are not counted in runs.
                    while (e < m && (!(Z[e + 1] > Z[e]) || marks[e] == 1)) {
                        runs += Z[e + 1] > Z[e];
                        ++e;
                    }
                    const double a = Z[s], b = Z[e];
                    // lo becomes the last sample before the run and hi the first one after it, or
                    // the end samples where there is none. Both are kept, and the samples between
                    // them are replaced.
                    size_t lo = 0, hi = U.size() - 1;
                    for (size_t i = 0; i < U.size(); ++i) {
                        if (U[i] < a)
                            lo = i;
                        if (U[i] > b) {
                            hi = i;
                            break;
                        }
                    }
                    for (size_t i = lo + 1; i < hi; ++i)
                        drop[i] = true;
                    // Two new samples per open span. A run of two spans between samples 0 and 1
                    // gets 0.2, 0.4, 0.6 and 0.8.
                    const int add = 2 * runs;
                    for (int i = 1; i <= add; ++i)
                        U2.push_back(U[lo] + (U[hi] - U[lo]) * i / (add + 1));
                    s = e;
                }
                for (size_t i = 0; i < U.size(); ++i)
                    if (!drop[i])
                        U2.push_back(U[i]);
                std::sort(U2.begin(), U2.end());
                // Every knot span gets a sample.
                for (int s = degree; s < m; ++s) {
                    const double a = Z[s], b = Z[s + 1];
                    if (!(b > a))
                        continue;
                    // A span without a sample inside can leave the fit's equations singular, so
                    // its midpoint is added.
                    if (std::none_of(U2.begin(), U2.end(), [&](double x) { return x > a && x < b; }))
                        U2.push_back(0.5 * (a + b));
                }
                std::sort(U2.begin(), U2.end());
                // Runs may share bordering samples and add equal values; unique removes only
                // neighbours, so the sort must come first.
                U2.erase(std::unique(U2.begin(), U2.end()), U2.end());
                if (static_cast<int>(U2.size()) > kMaxSamples)
                    break;
            }
            // X belongs to the old parameters until sample() runs again, so the two steps must
            // stay together.
            U.swap(U2);
            if ((status = sample()) != 0)
                return status;
        }
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    // Reached when the rounds are used up or the sample cap would be passed; the caller's arrays
    // and counts are then as they were.
    return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
}
