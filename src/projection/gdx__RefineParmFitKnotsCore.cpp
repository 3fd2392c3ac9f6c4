// gdx__RefineParmFitKnotsCore - the knot spans of a fitted parameter curve that miss the samples in model space, halved.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdx_private.h"
#include "gpj_private.h"

// Walks samples and knot spans side by side. Each span carries a state: 2 asks for halving, lower
// values mean it has passed, and 0 or less means it is no longer tested. When nothing is to be
// halved, the result is 0 with new_knots null and added 0.
int gdx__RefineParmFitKnotsCore(const gdx_nurb_curve *curve, const gdx_SurfRange range,
                                const gdx__ParmFitSurfPointFn &surf_point, const double *uv, int n, const double *s,
                                double tol, const double *xyz, int **span_states, double **new_knots, int *added)
{
    *new_knots = nullptr;
    *added = 0;
    if (n - 1 <= 2)
        return 0;
    const int p = curve->degree;
    // K is the index of the last knot, not their number. With degree 3 and 12 knots, K = 11 and
    // there are 5 spans, q = 4 to 8, each from k[q - 1] to k[q].
    const int K = curve->num_of_knots - 1;
    const double *k = curve->knots;
    const int spans = K - 2 * p; // spans q = p + 1 ... K - p, entry q - p
    if (spans < 1)
        return 0;
    const double shortest = 0.0001 * (k[K] - k[0]);
    const double e = tol * tol;
    const double parm_tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);

    // The states are worked on in a copy, so that a failure leaves the caller's as they were.
    int *states = *span_states;
    std::vector<int> st;
    try {
        st.assign(static_cast<std::size_t>(spans) + 1, 2);
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    // states[0] holds the length of the array, so the entries start at 1. Spans beyond the stored
    // ones keep the 2 from above.
    for (int q = 1; q <= spans && q < states[0]; ++q)
        st[q] = states[q];

    int j = 2, q = p + 1;
    // Leaves a span whose fate is settled, passing over its remaining samples.
    auto skip_span = [&]() {
        while (j < n - 1 && s[j] < k[q])
            ++j;
        ++q;
    };
    while (j < n - 1 && q <= K - p) {
        // The walk has left the span without a miss, so its state drops by one: 2 becomes 1, which
        // spares it from halving now, and a further pass takes it to 0.
        if (s[j] >= k[q]) {
            --st[q - p];
            ++q;
            continue;
        }
        if (st[q - p] <= 0 || k[q] - k[q - 1] <= shortest) {
            st[q - p] = 0;
            skip_span();
            continue;
        }
        // The sample is compared at its nearest point on the fitted curve, found from s[j] as the
        // start, since the fit may run through the same place at a slightly different parameter.
        const double P[3] = {uv[2 * j], uv[2 * j + 1], 0.0};
        double t = s[j], foot[3] = {P[0], P[1], 0.0};
        gdx__ProjectPointNurbCurve(0, curve, P, s[j], 8, 5e-7, 1e-6, &t, foot);
        double fu = foot[0], fv = foot[1];
        // Pulls a foot lying outside a bound by less than the tolerance back onto that bound, so
        // that rounding does not keep it from being evaluated.
        auto snap = [parm_tol](double x, double lo, double hi) {
            if (x < lo && lo - x < parm_tol)
                return lo;
            if (x > hi && x - hi < parm_tol)
                return hi;
            return x;
        };
        fu = snap(fu, range[0], range[1]);
        fv = snap(fv, range[2], range[3]);
        double d2 = 0.0;
        if (fu >= range[0] && fu <= range[1] && fv >= range[2] && fv <= range[3]) {
            double S[3];
            if (const int status = surf_point(fu, fv, S))
                return status;
            const double *X = xyz + 3 * j;
            d2 = (S[0] - X[0]) * (S[0] - X[0]) + (S[1] - X[1]) * (S[1] - X[1]) + (S[2] - X[2]) * (S[2] - X[2]);
        }
        // One miss is enough: the span goes back to 2, even from 1, and its other samples are not
        // looked at.
        if (d2 > e) {
            st[q - p] = 2;
            skip_span();
        } else {
            ++j;
        }
    }
    if (j >= n - 1 && q <= K - p)
        --st[q - p];
    // A span that no examined sample reached keeps its state: one still at 2 (the last
    // span among them) is halved below.

    // Spans too short are frozen; every span still at 2 gets its midpoint.
    int count = 0;
    for (int qq = p + 1; qq <= K - p; ++qq) {
        if (k[qq] - k[qq - 1] <= shortest)
            st[qq - p] = std::min(st[qq - p], 0);
        if (st[qq - p] == 2)
            ++count;
    }
    if (count == 0) {
        std::memcpy(states + 1, st.data() + 1, sizeof(int) * static_cast<std::size_t>(std::min(spans, states[0] - 1)));
        return 0;
    }
    const int new_spans = spans + count;
    // Each halved span adds one knot to the K + 1 old ones.
    auto *knots = static_cast<double *>(gdx__HeapAlloc(sizeof(double) * static_cast<std::size_t>(K + 1 + count)));
    if (knots == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    int length = states[0];
    // Growth at least doubles the array: a length of 5 with 7 new spans becomes max(12, 9) = 12.
    // If it fails, the caller's array is still valid and unchanged.
    if (length < new_spans + 2) {
        length = std::max(2 * length + 2, new_spans + 2);
        auto *grown = static_cast<int *>(gdx__HeapRealloc(states, sizeof(int) * static_cast<std::size_t>(length)));
        if (grown == nullptr) {
            std::free(knots);
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        states = grown;
        *span_states = grown;
        states[0] = length;
    }
    // The old states are read from st because the doubled entries written here would overtake
    // those not yet read. ws starts at 1 to keep the length in entry 0.
    int w = 0, ws = 1;
    for (int i = 0; i < p; ++i)
        knots[w++] = k[i];
    for (int qq = p + 1; qq <= K - p; ++qq) {
        knots[w++] = k[qq - 1];
        const int state = st[qq - p];
        if (state == 2) {
            // A span from 0.2 to 0.6 gets a knot at 0.4, and both halves start at 2 so that the
            // next pass tests them anew.
            knots[w++] = 0.5 * (k[qq - 1] + k[qq]);
            states[ws++] = 2;
            states[ws++] = 2;
        } else {
            states[ws++] = state;
        }
    }
    // The loop above wrote only the lower knot of each span, so the end knot k[K - p] and the p
    // knots after it follow here.
    for (int i = K - p; i <= K; ++i)
        knots[w++] = k[i];
    *new_knots = knots;
    *added = count;
    return 0;
}
