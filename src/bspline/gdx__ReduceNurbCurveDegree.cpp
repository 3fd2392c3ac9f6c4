// gdx__ReduceNurbCurveDegree - lowers the degree of a NURB curve in place, one degree at
// a time, while the lower-degree curve stays within a tolerance.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "bsp_private.h"
#include "mth.h"

namespace {

using Point = double[4];

// Fractions of a span at which a step is measured.
constexpr double kStations[3] = {0.211325, 0.5, 0.788675};

// The removal of the multiplicity a segment's insertions added: no practical bound.
const double kNoBound = std::sqrt(3.4028234663852886e37);

struct FreeRecord {
    void operator()(gdx_nurb_curve *rec) const { mda_FreeMem(0, rec); }
};

// The outcome of one step: accepted, refused (a station left the tolerance, or the
// added multiplicity could not be removed), or a failure code.
struct StepResult {
    int status;
    bool accepted;
};

// Measures the reduced record R against the curve at the parameters; false at the
// first distance above tol (or not a number). *status gets an evaluation's failure.
bool Measure(const gdx_nurb_curve *curve, const gdx_nurb_curve *R, const double (&ts)[3], double tol, double *max_dev,
             int *status)
{
    for (double t : ts) {
        double a[1][3] = {}, b[1][3] = {};
        if ((*status = gdx__EvalNurbCurve(0, curve, t, 0, a)) != 0)
            return false;
        if ((*status = gdx__EvalNurbCurve(0, R, t, 0, b)) != 0)
            return false;
        const double d = mth_Distance(3, a[0], b[0]);
        if (!(d <= tol))
            return false;
        *max_dev = std::max(*max_dev, d);
    }
    return true;
}

inline void Copy4(double *dst, const double *src) { std::memcpy(dst, src, 4 * sizeof(double)); }

// One step from degree p to p - 1 (p >= 2) by Bezier decomposition, reduction of each
// segment and removal of the multiplicity added at each break.
StepResult ReduceOnce(gdx_nurb_curve *curve, double tol, double *max_dev)
{
    const int p = curve->degree;
    const int L = curve->num_of_knots - 1;
    const double *U = curve->knots;
    const double *P = curve->ctrl_pts;
    // The runs after index p (the end run included) give the segments.
    int segments = 0;
    for (int b = p + 1; b <= L; ++b)
        if (b == L || U[b + 1] != U[b])
            ++segments;
    const int max_pts = 1 + (p - 1) * segments;
    gdx_nurb_curve *raw = nullptr;
    if (int rc = bsp__NewCurve(bsp__RecordModel(curve), p - 1, max_pts + p, max_pts, &raw))
        return {rc, false};
    std::unique_ptr<gdx_nurb_curve, FreeRecord> R(raw);
    R->header.origin = curve->header.origin;
    R->type = curve->type;
    R->rational = curve->rational;
    R->periodic = curve->periodic;
    R->closed = curve->closed;
    R->xy_planar = curve->xy_planar;
    R->planar = curve->planar;
    R->bounds[0] = curve->bounds[0];
    R->bounds[1] = curve->bounds[1];
    double *RK = R->knots, *RP = R->ctrl_pts;
    int nk = p, np = 1;
    double ua = U[p];
    std::fill(RK, RK + p, ua);
    Copy4(RP, P);

    Point B[GDX_MAX_DEG + 1], Next[GDX_MAX_DEG + 1], Q[GDX_MAX_DEG + 1];
    double alpha[GDX_MAX_DEG + 1], beta[GDX_MAX_DEG + 1];
    for (int i = 1; i < p; ++i)
        alpha[i] = double(i) / p;
    for (int i = 0; i <= p; ++i)
        Copy4(B[i], P + 4 * i);
    double temp[4 * BSP_REMOVAL_TEMP];
    int a = p, prev_r = -1;
    double prev_ua = ua;
    int status = 0;
    for (int b = p + 1; b <= L; ++b) {
        const int start = b;
        while (b < L && U[b + 1] == U[b])
            ++b;
        const int m = b - start + 1;
        const double ub = U[b];
        const int r = p - m;
        // Insert ub r times: B becomes the Bezier segment [ua, ub], the points beyond it
        // are carried over to the next segment.
        if (r > 0) {
            const double numer = ub - ua;
            for (int i = 0; i < r; ++i)
                beta[i] = numer / (U[a + m + 1 + i] - ua);
            for (int j = 1; j <= r; ++j) {
                const int s = m + j;
                for (int k = p; k >= s; --k) {
                    const double be = beta[k - s];
                    for (int c = 0; c < 4; ++c)
                        B[k][c] = be * B[k][c] + (1.0 - be) * B[k - 1][c];
                }
                Copy4(Next[r - j], B[p]);
            }
        }
        // The segment reduced from both ends; an odd degree takes the mean of the two
        // estimates of the middle point.
        Copy4(Q[0], RP + 4 * (np - 1));
        Copy4(Q[p - 1], B[p]);
        int i = 1, j = p - 2;
        for (; i < j; ++i, --j)
            for (int c = 0; c < 4; ++c) {
                Q[i][c] = (B[i][c] - alpha[i] * Q[i - 1][c]) / (1.0 - alpha[i]);
                Q[j][c] = (B[j + 1][c] - (1.0 - alpha[j + 1]) * Q[j + 1][c]) / alpha[j + 1];
            }
        if (p % 2 == 1) {
            const int q = (p - 1) / 2;
            for (int c = 0; c < 4; ++c)
                Q[q][c] = 0.5 * ((B[q][c] - alpha[q] * Q[q - 1][c]) / (1.0 - alpha[q]) +
                                 (B[q + 1][c] - (1.0 - alpha[q + 1]) * Q[q + 1][c]) / alpha[q + 1]);
        }
        for (int k = 1; k < p; ++k)
            Copy4(RP + 4 * np++, Q[k]);
        if (a > p)
            --nk; // ua keeps p - 1 copies
        std::fill(RK + nk, RK + nk + p, ub);
        nk += p;
        R->num_of_knots = nk;
        R->num_of_ctrl_pts = np;
        const double seg[3] = {ua + kStations[0] * (ub - ua), ua + kStations[1] * (ub - ua),
                               ua + kStations[2] * (ub - ua)};
        if (!Measure(curve, R.get(), seg, tol, max_dev, &status))
            return {status, false};
        // The multiplicity the previous segment's insertions added at ua goes again.
        if (prev_r > 0) {
            bsp__SingleRemovalSite site{};
            int removed = 0;
            if (bsp__SingleRemoval(RK, nk, p - 1, ua, prev_r, kNoBound, R->rational != 0, &site)) {
                const bsp__RemovalLines lines{RP, 1, 0, 4};
                removed = bsp__RemoveKnotLines(RK, nk - 1, np, p - 1, ua, site.r, site.s, site.num, site.rule, lines,
                                               temp);
            }
            nk -= removed;
            np -= removed;
            R->num_of_knots = nk;
            R->num_of_ctrl_pts = np;
            // A removal that falls short (a weight too small) would leave the curve with
            // more points than it had: the step is refused.
            if (removed != prev_r)
                return {0, false};
            const double joint[3] = {0.5 * (prev_ua + ua), ua, 0.5 * (ua + ub)};
            if (!Measure(curve, R.get(), joint, tol, max_dev, &status))
                return {status, false};
        }
        prev_r = r;
        if (b < L) {
            for (int k = 0; k < r; ++k)
                Copy4(B[k], Next[k]);
            for (int k = std::max(r, 0); k <= p; ++k)
                Copy4(B[k], P + 4 * (b - p + k));
            a = b;
            prev_ua = ua;
            ua = ub;
        }
    }
    // Every interior value lost one occurrence: the counts only shrink, so the result
    // goes into the curve's own blocks.
    if (nk > curve->num_of_knots || np > curve->num_of_ctrl_pts)
        return {0, false};
    std::memcpy(curve->knots, RK, sizeof(double) * static_cast<std::size_t>(nk));
    std::memcpy(curve->ctrl_pts, RP, sizeof(double) * 4 * static_cast<std::size_t>(np));
    if (!curve->rational) {
        const double w = RP[3];
        for (int k = 0; k < np; ++k)
            curve->ctrl_pts[4 * k + 3] = w;
    }
    curve->num_of_knots = nk;
    curve->num_of_ctrl_pts = np;
    curve->degree = p - 1;
    curve->order = p;
    return {0, true};
}

} // namespace

int gdx__ReduceNurbCurveDegree(int /*flags*/, gdx_nurb_curve *curve, int steps, double tol, double *max_deviation)
{
    double dev = 0.0;
    if (max_deviation != nullptr)
        *max_deviation = 0.0;
    if (steps < 1)
        return 0;
    if (int rc = bsp__CheckCurve(curve))
        return rc;
    // The steps run on clamped curves whose interior runs are at most p long.
    const int p = curve->degree;
    const int L = curve->num_of_knots - 1;
    const double *U = curve->knots;
    bool sound = bsp__IsClamped(U, curve->num_of_knots, p) && U[p] < U[p + 1] && U[L - p - 1] < U[L - p];
    for (int i = p + 1, run = 1; sound && i < L - p; ++i) {
        run = U[i] == U[i - 1] ? run + 1 : 1;
        sound = run <= p;
    }
    if (!sound)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The degree stays at least 1.
    steps = std::min(steps, p - 1);
    int status = 0;
    for (int step = 0; step < steps; ++step) {
        const StepResult res = ReduceOnce(curve, tol, &dev);
        if (res.status != 0 || !res.accepted) {
            status = res.status;
            break;
        }
    }
    if (max_deviation != nullptr)
        *max_deviation = dev;
    return status;
}
