// gdx__ApproxOffsetSpan - the offset points of one segment given in a conic form:
// chordal subdivision within the chord tolerance, or a fixed number of points.
#include <algorithm>
#include <cmath>

#include "gdx_approx_chord.h"
#include "gdx_approx_private.h"

namespace {

// The offset point of the segment's form at t (both sides alike).
struct OffsetFormPoint {
    const double *coeffs;
    int degree;
    int form;
    const double *normal;
    double distance;
    int operator()(double t, int /*side*/, double point[3]) const
    {
        return gdx__OffsetConicFormPoint(coeffs, degree, form, normal, distance, t, point);
    }
};

} // namespace

int gdx__OffsetSplineChordTest(const double *coeffs, int form, int degree, const double normal[3], double distance,
                               int flag, double t0, double t1, const double P0[3], const double P1[3], double *tm,
                               double Pm[3])
{
    OffsetFormPoint eval{coeffs, degree, form, normal, distance};
    int status = 0;
    return gdx__ChordTest(eval, flag != 0, t0, t1, P0, P1, tm, Pm, &status);
}

int gdx__ApproxOffsetSplineBisect(const double *coeffs, int form, int degree, const double normal[3],
                                  double distance, int flag, double *t0, double t1, double P0[3], const double P1[3],
                                  double offset, const double range[2])
{
    OffsetFormPoint eval{coeffs, degree, form, normal, distance};
    return gdx__ChordSubdivide(eval, flag != 0, t0, t1, P0, P1, offset, range);
}

int gdx__ApproxOffsetSpan(const double *coeffs, int degree, double t_start, double t_end, double offset,
                          const double range[2], int form, const double normal[3], double distance)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (std::fabs(t_end - t_start) < gdx__Tol(&gdx_TolRecord::ZERO_TOL))
        return 0;
    OffsetFormPoint eval{coeffs, degree, form, normal, distance};
    if (ws->method != GDX_TOLERANCE)
        return gdx__ChordSegmentPoints(eval, t_start, t_end, std::max(ws->settings->u_pnts_per_seg, 2), false, 0,
                                       offset, range);

    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    // The segment starts at the last point written; alone in its chain it is taken out
    // and offered again through the point filter with the first chord.
    double P0[3];
    if (ws->num_points > ws->chain_start) {
        gdx__ChordCopy(P0, ws->points[ws->num_points - 1]);
        if (ws->num_points == ws->chain_start + 1)
            --ws->num_points;
    } else if (int status = eval(t_start, 0, P0)) {
        return status;
    }
    const double span = t_end - t_start;
    double step = degree >= 1 ? span / degree : span;
    if (step < converge)
        step = span;
    // The offset of a straight polynomial piece is straight.
    const bool straight = form == GDX_CONIC_POLYNOMIAL && degree <= 1;
    const gdx__ChordSteps steps{step, 0.0, 0.0, 0};
    if (int status = gdx__ChordWalk(eval, straight, t_start, t_end, steps, P0, offset, range))
        return status;
    return gdx__ApproxAddCurvePoint(P0, ws->tolerance, t_end + offset, range[0], range[1]);
}
