// gcc__CCOListRotateAngleModel - the free angle about an axis that model curve chains
// leave, and the middle of the free gap when it lies across the seam.
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "mth.h"
#include "topology_private.h"

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kSlack = 1e-5;

// Scales v to length one. The negated comparison also rejects a NaN length, and v is untouched
// when false comes back.
bool unit(double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(l > 0.0))
        return false;
    for (int k = 0; k < 3; ++k)
        v[k] /= l;
    return true;
}

bool dropped(int status)
{
    return status == MTH_ORIGIN_POINT || status == MTH_SELFINTERSECT_LOOP || status == MTH_ORIGIN_CROSSING;
}

// Appends the ranges of each chain to all without merging them. crossings counts chains flagged
// through on_axis, not single points. The first non-zero status ends the walk, and the caller
// decides whether it is a failure.
int angle_ranges(const CCO_LIST *list, const mth_Matrix34 &to_local, std::vector<mth_AngleRange> &all, int *crossings)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    for (int c = 0; c < list->count; ++c) {
        int cells = 0, total = 0;
        int *counts = nullptr;
        double *pts = nullptr;
        if (int status = gcc__CCOApproxLocal(0, &list->ccos[c], &to_local, &cells, &counts, &total, &pts))
            return status;
        int nr = 0, on_axis = 0;
        mth_AngleRange *ranges = nullptr;
        const int status = mth_LoopAngleRanges(0, 3, cells, counts, total, pts, tol, &nr, &ranges, &on_axis);
        std::free(counts);
        std::free(pts);
        if (status == 0) {
            all.insert(all.end(), ranges, ranges + nr);
            if (on_axis)
                ++*crossings;
        }
        std::free(ranges);
        if (status)
            return status;
    }
    return 0;
}
} // namespace

// Measures the chains in a frame with the axis as z and ref_dir as x, so angle 0 is the direction
// of ref_dir, where the caller's seam lies. A zero axis or reference direction gives found = 0
// with status 0. count is written only when an angle is found.
int gcc__CCOListRotateAngleModel(int, const CCO_LIST *list, const double axis_pnt[3], const double axis_dir[3],
                                 const double ref_dir[3], int *found, double *angle, int *blocked, int *count)
{
    *found = 0;
    *angle = 0.0;
    *blocked = 0;
    double z[3] = {axis_dir[0], axis_dir[1], axis_dir[2]};
    double x[3] = {ref_dir[0], ref_dir[1], ref_dir[2]};
    if (!unit(z) || !unit(x))
        return 0;
    double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    unit(y);
    mth_Matrix34 to_local;
    if (int status = mth_AxesMatrixInverse(0, x, y, z, axis_pnt, to_local.m))
        return status;
    std::vector<mth_AngleRange> all;
    int crossings = 0;
    int status = angle_ranges(list, to_local, all, &crossings);
    int nmerged = 0;
    mth_AngleRange *merged = nullptr;
    if (status == 0)
        status = mth_MergeAngleRanges(0, static_cast<int>(all.size()), all.data(), &nmerged, &merged);
    if (status) {
        std::free(merged);
        // A loop around or through the axis, or one that crosses itself about it, leaves
        // no free angle to find; anything else is a failure.
        if (!dropped(status))
            return status;
        // Returning 0 alone would leave a pending message behind for what counts as a normal
        // answer.
        mpm_DiscardPending(0);
        return 0;
    }
    // Only a single merged range gives an answer; none or several leave found at 0.
    if (nmerged == 1) {
        const double lo = merged[0].start, hi = merged[0].end;
        if (!(hi - lo > kTwoPi + kSlack)) {
            *found = 1;
            // A range that ends by the full turn does not run across angle 0, so no turn is
            // needed, and blocked tells that one of its ends touches the seam. Otherwise the gap
            // runs from hi - 2 pi to lo and its middle is taken: lo = 4 and hi = 7 leave 0.717 to
            // 4 free, so angle is about 2.358. In that case blocked means that half the gap is
            // below the slack.
            if (hi < kTwoPi + kSlack) {
                *angle = 0.0;
                *blocked = (std::fabs(hi - kTwoPi) < kSlack || std::fabs(lo) < kSlack) ? 1 : 0;
            } else {
                *angle = (lo + hi - kTwoPi) / 2.0;
                *blocked = lo - *angle < kSlack ? 1 : 0;
            }
            *count = crossings;
        }
    }
    std::free(merged);
    return 0;
}
