// gdx__IsoPoints - the small helpers of the iso-curve workers: room in the point arrays,
// writing a point (with its normalised parameters), even steps, signed normalisation, point counts and axis distances.
#include <climits>
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mth.h"

int gdx__IsoMakeRoom(int n)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // The sum is tested as INT_MAX - n so that it cannot overflow, and n < 0 is ruled out first
    // because the subtraction would overflow for it. Past this line num_points + n fits an int.
    if (n < 0 || n > GDX_APPROX_MAX_CURVE_POINTS || ws->num_points > INT_MAX - n)
        return mpm_IssueMessage(0, GDX_TOOMANYPNTS, MPM_ERROR);
    // Missing arrays force a growth even for n = 0.
    while (ws->points == nullptr || ws->capacity < ws->num_points + n) {
        // With no arrays yet, -1 lets a first allocation of any capacity from 0 up count as
        // progress.
        const int before = ws->points == nullptr ? -1 : ws->capacity;
        if (int status = gdx__ApproxGrowPoints())
            return status;
        // A growth that added nothing would never end the loop.
        if (ws->capacity <= before)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    return 0;
}

// Room is not checked here, so gdx__IsoMakeRoom must have succeeded for this point beforehand.
void gdx__IsoWritePoint(const double point[3])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    double *slot = ws->points[ws->num_points];
    slot[0] = point[0];
    slot[1] = point[1];
    slot[2] = point[2];
    ++ws->num_points;
}

int gdx__IsoPutUnitPoint(const double point[3], double u, double v)
{
    // The point is counted before its parameters are stored, the same order as in
    // gdx__IsoSampleClosedForm; if the store fails, the point stays counted.
    gdx__IsoWritePoint(point);
    return gdx__ApproxStoreSurfParm(u, v, 0.0, 0.0, 1.0, 1.0);
}

double gdx__IsoStep(double start, double end, int k, int n)
{
    // Returning end itself avoids rounding in the last step, and n = 1 never reaches the division
    // by n - 1. From 0 to 1 with n = 5 the values are 0, 0.25, 0.5, 0.75 and 1.
    if (k >= n - 1)
        return end;
    return start + k * ((end - start) / (n - 1));
}

double gdx__IsoNormalise(double x, double a, double b)
{
    const double d = b - a;
    // The sign of d carries a backward range: x = 0.25 over [1, 0] gives -0.75 / -1 = 0.75.
    return d != 0.0 ? (x - a) / d : 0.0;
}

int gdx__IsoCircleCount(double span, double radius, int *n)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    int count = 0;
    switch (ws->method) {
    case GDX_NUM_OF_POINTS:
    case GDX_NUM_OF_POINTS_OR_LINEAR:
        count = ws->settings->num_u_points;
        break;
    case GDX_NUM_OF_POINTS_PER_SEG:
        count = ws->settings->u_pnts_per_seg;
        break;
    default: {
        double step = 0.0;
        // Absolute values are needed because span is negative when end < start, and the torus
        // radius R + r cos u can drop below zero when r exceeds R.
        if (int status = gdx__ArcNumPoints(0.0, std::fabs(span), std::fabs(radius), &step, &count))
            return status;
        break;
    }
    }
    *n = count < 2 ? 2 : count;
    return 0;
}

int gdx__IsoLineCount(int *n)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int count = ws->method == GDX_NUM_OF_POINTS ? ws->settings->num_u_points : 2;
    *n = count < 2 ? 2 : count;
    return 0;
}

double gdx__IsoAxisDistance(const double p[3], const double point[3], const double axis[3])
{
    double rel[3], a[3];
    mth_Sub(3, p, point, rel);
    if (mth_Normalize(3, axis, a) != 0)
        return mth_Length(3, rel);
    double foot[3], dist = 0.0;
    mth_FootOnLine(point, a, p, &dist, foot);
    return dist;
}

double gdx__IsoMapUnit(double x, double a, double b)
{
    // Values beyond the ends are clamped too. The tests look at x alone, so b < a works: x = 0.5
    // over [5, 2] gives 3.5.
    if (x <= GDX_NORM_LOW)
        return a;
    if (x >= GDX_NORM_HIGH)
        return b;
    return a + x * (b - a);
}
