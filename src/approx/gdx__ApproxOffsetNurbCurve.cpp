// gdx__ApproxOffsetNurbCurve - the linear approximation of the offset of a NURB curve
// over its active range clipped to a parameter range: the walks of the curve
// approximator over offset points, the offset breaking where the tangent turns.
#include <algorithm>

#include "gdx_approx_nurb.h"

namespace {

// The offset point of the curve, with the caller's evaluation flags and the walk's side.
struct OffsetPoint {
    const gdx_nurb_curve *rec;
    const double *normal;
    double distance;
    int flags;
    int operator()(double t, int side, double point[3]) const
    {
        return gdx__OffsetNurbCurvePoint(flags | side, rec, normal, distance, t, point);
    }
};

} // namespace

int gdx__OffsetNurbChordTest(const gdx_nurb_curve *rec, const double normal[3], double distance, int eval_flags,
                             double t0, double t1, const double P0[3], const double P1[3], double *tm, double Pm[3],
                             int *status)
{
    OffsetPoint eval{rec, normal, distance, eval_flags};
    return gdx__ChordTest(eval, false, t0, t1, P0, P1, tm, Pm, status);
}

int gdx__ApproxOffsetNurbSubdiv(const gdx_nurb_curve *rec, const double normal[3], double distance, int eval_flags,
                                double *t0, double t1, double P0[3], const double P1[3], const double range[2])
{
    OffsetPoint eval{rec, normal, distance, eval_flags};
    return gdx__ChordSubdivide(eval, false, t0, t1, P0, P1, 0.0, range);
}

int gdx__ApproxOffsetNurbCurve(int /*flags*/, const gdx_nurb_curve *rec, const double normal[3], double distance,
                               double t0, double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!gdx__NurbRecordOk(rec))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double lo = std::max(rec->bounds[0], t0), hi = std::min(rec->bounds[1], t1);
    if (!(lo <= hi))
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    const gdx__NurbWalk walk{rec->degree, {lo, hi}, {lo, hi}, true};
    OffsetPoint eval{rec, normal, distance, 0};
    return gdx__NurbApproxWalk(eval, rec, walk);
}
