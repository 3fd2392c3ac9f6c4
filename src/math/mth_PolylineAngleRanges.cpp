// mth_PolylineAngleRanges - angular ranges about the origin of the runs of a polyline.
#include <cmath>
#include <cstdlib>

#include "mpm.h"
#include "mth.h"
#include "mth_private.h"

namespace {
constexpr double SLACK = MTH_ANGLE_SLACK;

// One run of consecutive points.
struct Run {
    int first;
    int count;
};
} // namespace

int mth__RunAngleRange(int /*flags*/, int dim, int n, const double *pts, double tol, double *start, double *end)
{
    if (n < 1 || dim < 2)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);
    auto pt = [&](int i) { return pts + static_cast<std::ptrdiff_t>(i) * dim; };
    enum Sense { CCW, CW };

    double a0;
    if (const int status = mth_VecPolarAngle(0, pt(0), &a0))
        return status;
    double lo = a0, hi = a0, ref = a0;
    Sense dir = CCW;
    int k = -1;   // axis crossings since the last reversal, -1: none
    int half = 0; // a crossing through a point on an axis, half counted

    // A placed counter-clockwise (clockwise) from ref: first within one turn of ref,
    // then whole turns added for the turns made since ref. The axis crossings counted
    // since ref (k + 1) less those of the part of a turn from ref to A leave four per
    // whole turn; rounding absorbs a crossing counted twice or missed at a point on an
    // axis or at either end.
    auto quarter = [](double a) { return std::floor(a / MTH_HALF_PI); };
    auto turnsSince = [&](double partial) {
        const double turns = (k + 1 - partial) / 4.0;
        if (!std::isfinite(turns))
            return 0.0;
        const long t = std::lround(turns);
        return t > 0 ? static_cast<double>(t) : 0.0;
    };
    auto placeCCW = [&](double a) {
        while (a < ref - SLACK)
            a += MTH_TWO_PI;
        while (a - ref > mth__ANGLE_WRAP)
            a -= MTH_TWO_PI;
        return a + MTH_TWO_PI * turnsSince(quarter(a) - quarter(ref));
    };
    auto placeCW = [&](double a) {
        while (a > ref + SLACK)
            a -= MTH_TWO_PI;
        while (ref - a > mth__ANGLE_WRAP)
            a += MTH_TWO_PI;
        return a - MTH_TWO_PI * turnsSince(quarter(ref) - quarter(a));
    };
    auto countCrossing = [&](double product) {
        if (product < 0.0) {
            ++k;
        } else if (product == 0.0) {
            if (half == 1) {
                ++k;
                half = 0;
            } else {
                half = 1;
            }
        }
    };

    for (int i = 0; i + 1 < n; ++i) {
        const double *p = pt(i), *q = pt(i + 1);
        const double h = p[0] * q[1] - p[1] * q[0];
        if (dir == CCW && h < -tol) {
            double a;
            if (const int status = mth_VecPolarAngle(0, p, &a))
                return status;
            a = placeCCW(a);
            if (a > hi)
                hi = a;
            dir = CW;
            ref = a;
            k = -1;
        } else if (dir == CW && h > tol) {
            double a;
            if (const int status = mth_VecPolarAngle(0, p, &a))
                return status;
            a = placeCW(a);
            if (a < lo)
                lo = a;
            dir = CCW;
            ref = a;
            k = -1;
        }
        if (std::fabs(h) > tol) {
            countCrossing(p[0] * q[0]);
            countCrossing(p[1] * q[1]);
        }
    }

    double a;
    if (const int status = mth_VecPolarAngle(0, pt(n - 1), &a))
        return status;
    if (dir == CCW) {
        a = placeCCW(a);
        if (a > hi)
            hi = a;
    } else {
        a = placeCW(a);
        if (a < lo)
            lo = a;
    }
    while (lo < -SLACK) {
        lo += MTH_TWO_PI;
        hi += MTH_TWO_PI;
    }
    while (lo >= mth__ANGLE_WRAP) {
        lo -= MTH_TWO_PI;
        hi -= MTH_TWO_PI;
    }
    *start = lo;
    *end = hi;
    return 0;
}

int mth_PolylineAngleRanges(int /*flags*/, int dim, int n, const double *pts, double tol, int *nranges,
                            mth_AngleRange **ranges)
{
    if (dim < 2)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);
    auto pt = [&](int i) { return pts + static_cast<std::ptrdiff_t>(i) * dim; };
    const double origin[2] = {0.0, 0.0};
    auto atOrigin = [&](int i) { return mth_IsCoincident(0, tol, 2, pt(i), origin) != 0; };

    int i = 0;
    while (i < n && atOrigin(i))
        ++i;
    if (i == n)
        return mpm_IssueMessage(0, MTH_ORIGIN_POINT, MPM_ERROR);

    // The runs, one bookkeeping entry added per run.
    Run *runs = nullptr;
    int nruns = 0;
    struct RunsGuard {
        Run **r;
        ~RunsGuard() { std::free(*r); }
    } guard{&runs};
    auto open = [&](int first) {
        auto *grown = static_cast<Run *>(std::realloc(runs, static_cast<size_t>(nruns + 1) * sizeof(Run)));
        if (!grown)
            return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
        runs = grown;
        runs[nruns++] = {first, 1};
        return 0;
    };

    if (const int status = open(i))
        return status;
    bool dropped = false;
    for (++i; i < n; ++i) {
        if (atOrigin(i)) {
            dropped = true;
            continue;
        }
        bool split = dropped;
        if (!split) {
            double foot[2], t;
            const double dist = mth_ClosestOnLine(1, 2, origin, pt(i - 1), pt(i), foot, &t);
            split = dist < tol && t > 0.0 && t < 1.0;
        }
        dropped = false;
        if (split) {
            if (const int status = open(i))
                return status;
        } else {
            ++runs[nruns - 1].count;
        }
    }

    auto *out = static_cast<mth_AngleRange *>(std::malloc(static_cast<size_t>(nruns) * sizeof(mth_AngleRange)));
    if (!out)
        return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
    for (int r = 0; r < nruns; ++r) {
        const int status =
            mth__RunAngleRange(0, dim, runs[r].count, pt(runs[r].first), tol, &out[r].start, &out[r].end);
        if (status) {
            std::free(out);
            return status;
        }
    }
    *nranges = nruns;
    *ranges = out;
    return 0;
}
