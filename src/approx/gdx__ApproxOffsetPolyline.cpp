// gdx__ApproxOffsetPolyline - the linear approximation of the offset of a polyline over a
// range of vertex indices: every segment moved square to itself, both offset ends
// written at a vertex where the polyline turns, or a fixed number of offset points.
#include <algorithm>
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {

struct Offsetter {
    const double (*v)[3];
    int n;
    const double *normal;
    double distance;

    // The unit offset direction of segment j (vertex j to j + 1): unit normal x unit
    // direction; a normal along the segment gives way to the z axis, or the x axis. A
    // segment of no length takes the direction of its nearest neighbour with one.
    void Direction(int j, double dir[3]) const
    {
        double u[3] = {0.0, 0.0, 0.0};
        bool found = false;
        for (int step = 0; step < n - 1 && !found; ++step)
            for (const int k : {j + step, j - step})
                if (!found && k >= 0 && k <= n - 2) {
                    double d[3];
                    mth_Sub(3, v[k + 1], v[k], d);
                    found = mth_Normalize(3, d, u) == 0;
                }
        static constexpr double z_axis[3] = {0.0, 0.0, 1.0}, x_axis[3] = {1.0, 0.0, 0.0};
        const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
        const double *nn = normal;
        if (1.0 - std::fabs(mth_Dot(3, nn, u)) <= zero)
            nn = 1.0 - std::fabs(u[2]) <= zero ? x_axis : z_axis;
        mth_Cross(nn, u, dir);
        mth_Normalize(3, dir, dir);
    }
    // The offset point at vertex parameter s on segment j (j <= s <= j + 1).
    void Point(double s, int j, double p[3]) const
    {
        const double f = s - j;
        double dir[3];
        Direction(j, dir);
        for (int k = 0; k < 3; ++k)
            p[k] = v[j][k] + f * (v[j + 1][k] - v[j][k]) + distance * dir[k];
    }
    // The segment that holds s, the one that leaves it at a vertex (the last for s = n - 1).
    int Segment(double s) const { return std::clamp(static_cast<int>(std::floor(s)), 0, n - 2); }
};

} // namespace

int gdx__ApproxOffsetPolyline(int /*flags*/, const gdx_polyline *rec, const double normal[3], double distance,
                              double t0, double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int n = rec->num_of_pnts;
    if (n > 0 && !gdx__HoldsElements(rec->points, sizeof(double[3]), n))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (n < 2)
        return mpm_IssueMessage(0, GDX_OFFSETISPNT, MPM_ERROR);
    const double lo = std::max(t0, 0.0), hi = std::min(t1, static_cast<double>(n - 1));
    if (!(lo <= hi))
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    const Offsetter off{rec->points, n, normal, distance};
    const bool polygon = ws->settings->mesh_flag == 1 && rec->planar && rec->closed;
    if (polygon)
        if (int status = gdx__ApproxAllocStrips())
            return status;
    const int first = ws->num_points;

    if (ws->method == GDX_NUM_OF_POINTS) {
        const int count = std::max(ws->settings->num_u_points, 2);
        if (int status = gdx__ApproxEnsureCapacity(0, count))
            return status;
        for (int i = 0; i < count; ++i) {
            const double f = i == count - 1 ? 1.0 : static_cast<double>(i) / (count - 1);
            const double s = i == count - 1 ? hi : lo + f * (hi - lo);
            // The last point is the end of the segment that reaches it.
            const int j = i == count - 1 && hi > lo ? off.Segment(std::ceil(hi) - 1.0) : off.Segment(s);
            double p[3];
            off.Point(s, j, p);
            if (int status = gdx__ApproxPutCurvePoint(p, f, 0.0, 1.0))
                return status;
        }
    } else {
        // The range's ends and the vertices inside it; at a vertex where the offset of
        // the arriving segment ends apart from that of the leaving one, both are written.
        const double tol = ws->tolerance;
        const double apart = std::max(tol, gdx__Tol(&gdx_TolRecord::ZERO_TOL));
        const int inner_first = static_cast<int>(std::floor(lo)) + 1;
        const int inner_last = static_cast<int>(std::ceil(hi)) - 1;
        if (int status = gdx__ApproxEnsureCapacity(0, 2 * std::max(inner_last - inner_first + 1, 0) + 2))
            return status;
        double p[3];
        off.Point(lo, off.Segment(lo), p);
        if (int status = gdx__ApproxPutCurvePoint(p, lo, lo, hi))
            return status;
        for (int i = inner_first; i <= inner_last; ++i) {
            double left[3], right[3];
            off.Point(i, i - 1, left);
            off.Point(i, i, right);
            if (mth_DistanceSq(3, left, right) > apart * apart)
                if (int status = gdx__ApproxPutCurvePoint(left, i, lo, hi))
                    return status;
            if (int status = gdx__ApproxPutCurvePoint(right, i, lo, hi))
                return status;
        }
        if (hi > lo) {
            off.Point(hi, off.Segment(std::ceil(hi) - 1.0), p);
            if (int status = gdx__ApproxPutCurvePoint(p, hi, lo, hi))
                return status;
        }
    }

    if (polygon) {
        if (int status = gdx__ApproxAddPair(first, ws->num_points - 1))
            return status;
        return gdx__ApproxEndStrip();
    }
    return 0;
}
